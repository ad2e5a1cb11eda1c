# How every test program is built, whatever the preset.
#
# Test code is compiled without optimisation: the programs and libraries
# under test keep the preset's optimisation, and with it its warnings, while
# optimising the test files themselves (GoogleTest's macros, one function a
# test) took most of an optimised build's time and proved nothing more.
#
# And each test program reads GoogleTest's header once, precompiled, instead
# of once a file.

function(tavex_build_test_programs directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_compile_options(${target} PRIVATE -O0)
    endif()
    if(target MATCHES "_tests$")
      target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tavex_build_test_programs(${subdirectory})
  endforeach()
endfunction()
