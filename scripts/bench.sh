#!/usr/bin/env bash
# Runs every benchmark program of a build: the reader in memory, check
# against srec_info, downloads against the wire, eight keyboards against one,
# the memory held for unread output, and with a Windows build the Windows
# program's download under wine against the Linux program's.
#   scripts/bench.sh [BUILD_DIR] [--smoke] [--windows WINDOWS_BUILD_DIR]
# `--smoke` makes each a short run on small images that only shows it starts
# and finishes (its figures mean nothing).
set -euo pipefail
build=build/release
smoke=
windows=
if [ "$#" -gt 0 ] && [ "${1#--}" = "$1" ]; then
  build=$1
  shift
fi
while [ "$#" -gt 0 ]; do
  case "$1" in
    --smoke) smoke=--smoke ;;
    --windows) windows=${2:?}; shift ;;
    *)
      echo "usage: scripts/bench.sh [BUILD_DIR] [--smoke] [--windows WINDOWS_BUILD_DIR]" >&2
      exit 2 ;;
  esac
  shift
done
bin="$build/bin"

reader_options=()
if [ -n "$smoke" ]; then
  reader_options=(--benchmark_min_time=0.01)
fi

"$bin/tavexdl-bench" "${reader_options[@]}"
"$bin/check-vs-srec-info" "$bin/tavexdl-cli" $smoke
"$bin/download-vs-wire" "$bin/tavexdl-cli" "$bin/tavexdl-kbsim" $smoke
"$bin/parallel-vs-single" "$bin/tavexdl-cli" "$bin/tavexdl-kbsim" $smoke
"$bin/unread-output-memory" "$bin/tavexdl-cli" "$bin/tavexdl-kbsim" $smoke
if [ -n "$windows" ]; then
  "$(dirname "$0")/under-wine.sh" "$windows" "$bin/windows-vs-linux" "$bin/tavexdl-cli" "$bin/tavexdl-kbsim" \
    "$windows/bin/tavexdl-cli.exe" $smoke
fi
