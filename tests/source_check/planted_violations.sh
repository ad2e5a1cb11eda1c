#!/usr/bin/env bash
# Plants each kind of fault the source check guards against in a small tree
# of its own and expects the check to name the file and line; the same tree
# without the plant, and with lines each rule spares, passes.
#
#   planted_violations.sh CHECK_SCRIPT
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

# A tree that breaks no rule: each platform's headers in its own folder.
plant_clean_tree() {
  rm -rf "$tree"/*
  mkdir -p "$tree"/{src/serial/qt,src/serial/win32,src/platform/win32,src/image,tests/qt,tests/app,tests/support}
  printf '#include <QSerialPort>\n' > "$tree/src/serial/qt/port.cpp"
  printf '#include <windows.h>\n' > "$tree/src/serial/win32/port.cpp"
  printf '#include <windows.h>\n' > "$tree/src/platform/win32/windows_api.h"
  printf '#include <QtTest/QTest>\n' > "$tree/tests/app/dialog_test.cpp"
  printf '#include <QCoreApplication>\n' > "$tree/tests/support/qt_test_main.cpp"
  printf '#ifdef _WIN32\n#endif\n' > "$tree/src/image/neutral.h"
  printf 'x = "/dev/ttyS0";  // name only\n' > "$tree/tests/qt/names_test.cpp"
  printf 'if(WIN32)\nendif()\n' > "$tree/CMakeLists.txt"
  printf 'add_library(image STATIC image.cpp)\n' > "$tree/src/image/CMakeLists.txt"
}

expect() {  # expect WHAT STATUS [FILE:LINE]
  local what=$1 status=$2 where=${3:-} output rc
  output=$("$check" "$tree" 2>&1); rc=$?
  if [ "$rc" -ne "$status" ] || { [ -n "$where" ] && ! grep -q "^$where: " <<< "$output"; }; then
    echo "FAIL: $what: exit $rc, wanted $status${where:+ naming $where}"; echo "$output" | sed 's/^/  /'
    failures=$((failures + 1))
  else
    echo "ok: $what${where:+ ($where)}"
  fi
}

plant_clean_tree
expect "a tree with every header in its place passes" 0

# FILE, the text planted (after a first line of its own), what it breaks.
cases=(
  "src/image/reader.cpp|#include <QFile>|a Qt header in the core"
  "src/cli/host/posix/enter.cpp|#include <QSocketNotifier>|a Qt header in a posix folder"
  "bench/reader_bench.cpp|  #  include <QtCore/QString>|a Qt header in a benchmark"
  "src/session/session.cpp|#include <windows.h>|windows.h in the core"
  "tests/unit/cli/console_test.cpp|#include \"Windows.h\"|Windows.h in a shared test"
  "src/serial/posix/claim.cpp|#ifdef _WIN32|a Windows branch in a posix folder"
  "src/serial/qt/port.cpp|#if defined(Q_OS_WIN)|a Qt platform branch in a qt folder"
  "src/serial/win32/port.cpp|#ifndef _WIN32|a branch in a win32 folder"
  "tests/qt/port_test.cpp|#elif Q_OS_UNIX|a branch in a qt folder of the tests"
  "tests/cli/download_test.cpp|Run(\"--device\", \"/dev/ttyS0\");|a test opening the console's port"  # name only
  "tests/windows/with_port.sh|exec 3<> /dev/ttyS1|a test script opening a serial port"  # name only
  "src/image/CMakeLists.txt|if(WIN32)|a platform branch in a CMake file that chooses none"
  "tests/unit/CMakeLists.txt|  elseif (NOT WIN32)|a platform branch in the tests' CMake"
  "cmake/Extra.cmake|if(CMAKE_SYSTEM_NAME STREQUAL Windows)|a platform branch in a CMake module"
)
for case in "${cases[@]}"; do
  IFS='|' read -r file text what <<< "$case"
  plant_clean_tree
  mkdir -p "$tree/$(dirname "$file")"
  printf '// first line\n%s\n' "$text" >> "$tree/$file"
  line=$(grep -c '' "$tree/$file")
  expect "$what" 1 "$file:$line"
done

[ "$failures" -eq 0 ]
