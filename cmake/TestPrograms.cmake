# How every test program is built, whatever the preset.
#
# Test code is compiled without optimisation: the programs and libraries
# under test keep the preset's optimisation, and with it its warnings, while
# optimising the test files themselves (GoogleTest's macros, one function a
# test) took most of an optimised build's time and proved nothing more.
# GCC's -Og compiles as fast as its -O0 (measured within 0.3 s a file) and
# leaves a third of the object code, which the links (the Windows ones most:
# 4.7 s against 2.6 s for the session tests) then read; clang's -Og is its
# -O1, slower, so clang takes -O0. Where the preset keeps debugging
# information, test code keeps its line tables only.
#
# And each test program of several files reads GoogleTest's header once,
# precompiled, instead of once a file. Precompiling costs GCC about as much
# as eight of those reads (measured: 4.2 s against 0.5 s saved a file), so a
# program of a few files reads it as it is.

function(tavex_build_test_programs directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_compile_options(${target} PRIVATE $<IF:$<CXX_COMPILER_ID:GNU>,-Og,-O0>)
    endif()
    if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
      target_compile_options(${target} PRIVATE -g1)
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc)$")
    list(LENGTH sources sourceCount)
    if(target MATCHES "_tests$" AND sourceCount GREATER_EQUAL 6)
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tavex_build_test_programs(${subdirectory})
  endforeach()
endfunction()
