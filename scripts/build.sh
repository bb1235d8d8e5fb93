#!/bin/bash
# Builds the given targets (all when none are named) with CMake, quietly:
# a progress line that rewrites itself on a terminal, nothing on success
# otherwise, and every warning and error in full. The exit code is the
# build's.
#   scripts/build.sh BUILD_DIR JOBS [target...]
set -o pipefail
build="$1" jobs="$2"
shift 2
targets=()
for t in "$@"; do targets+=(--target "$t"); done
progress=0 width=80
if [ -t 1 ]; then
  progress=1
  width=$(tput cols 2>/dev/null || echo 80)
fi
here=$(dirname "$0")
cmake --build "$build" -j "$jobs" "${targets[@]}" 2>&1 |
  awk -v progress="$progress" -v width="$width" -f "$here/quiet-build.awk"
