#!/usr/bin/env bash
# Guards the layout: each platform's system headers and branches stay in the
# folders of that platform, and no test reaches this machine's own serial
# ports. Prints FILE:LINE: RULE for every fault and exits 1 when there is one.
#
#   scripts/check-sources.sh [ROOT]      (ROOT: the tree to check, default .)
set -uo pipefail
root=${1:-.}
cd "$root" || exit 2

faults=0

# fault FILE:LINE:TEXT RULE
fault() {
  local file=${1%%:*} rest=${1#*:}
  echo "$file:${rest%%:*}: $2"
  faults=$((faults + 1))
}

# The sources of the programs, the tests and their scripts, by path relative
# to the root.
sources() {
  find src tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.sh' \) 2>/dev/null | sort
}

# Each rule: the files it applies to (a pattern on the path), those it spares
# (empty: none), the text that breaks it (an extended regular expression),
# the rule's words. A platform folder is a path component posix/, qt/ or win32/.
platform_folder='(^|/)(posix|qt|win32)/'
# The Qt desktop program's tests and the main of every Qt test program.
qt_programs='^tests/(app|gui)/|^tests/support/qt_test_main\.cpp$'

# check_rule APPLIES SPARED PATTERN WORDS [MARK]: a line with MARK is spared.
check_rule() {
  local applies=$1 spared=$2 pattern=$3 words=$4 mark=${5:-} file line
  while IFS= read -r file; do
    [[ $file =~ $applies ]] || continue
    [[ -n $spared && $file =~ $spared ]] && continue
    while IFS= read -r line; do
      [[ -n $mark && $line == *"$mark"* ]] && continue
      fault "$file:$line" "$words"
    done < <(grep -nE "$pattern" "$file")
  done < <(sources)
}

check_rule '.' "(^|/)qt/|$qt_programs" '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]*(/|>)' \
  "a Qt header outside the qt/ folders and the Qt programs"
check_rule '.' "(^|/)win32/|(^|/)windows_api\.(h|cpp)$" '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([Ww][Ii][Nn][Dd][Oo][Ww][Ss])\.[Hh][>"]' \
  "windows.h outside the win32/ folders and windows_api"
check_rule "$platform_folder" '' '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|Q_OS_[A-Z0-9_]+)\b' \
  "a platform branch inside a platform's own folder"
# A COM port's default name may be spelled out; opening one may not. A test
# line that names /dev/ttyS says so with the words "name only".
check_rule '^tests/' '' '/dev/ttyS' \
  "a test that names this machine's own serial ports (a name never opened is marked: name only)" "name only"

# CMake: only the files that choose a platform's folders and programs branch
# on the platform.
platform_choosers='^(CMakeLists\.txt|src/CMakeLists\.txt|src/serial/CMakeLists\.txt|src/cli/CMakeLists\.txt|src/sim/CMakeLists\.txt|tests/CMakeLists\.txt|tests/contract/CMakeLists\.txt)$'
while IFS= read -r file; do
  [[ $file =~ $platform_choosers ]] && continue
  while IFS= read -r hit; do
    fault "$file:$hit" "a platform branch outside the CMake files that choose platforms"
  done < <(grep -niE '^[[:space:]]*(if|elseif)[[:space:]]*\((NOT[[:space:]]+)?(WIN32|UNIX|APPLE|MINGW|CMAKE_SYSTEM_NAME)\b' "$file")
done < <(find . -path ./build -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -type f -print 2>/dev/null \
           | sed 's|^\./||' | sort)

if [ "$faults" -ne 0 ]; then
  echo "check-sources: $faults fault(s)" >&2
  exit 1
fi
