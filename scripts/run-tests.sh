#!/bin/bash
# Runs every test through ctest and prints a short report: a running count
# while the tests run (on a terminal), then each failed test's output in
# full, then ctest's summary. The exit code is ctest's.
#   scripts/run-tests.sh BUILD_DIR JOBS [ctest arguments...]
set -o pipefail
build="$1" jobs="$2"
shift 2
progress=0
[ -t 1 ] && progress=1
cd "$build" || exit 1
ctest --output-on-failure -j "$jobs" "$@" 2>&1 | awk -v progress="$progress" '
  function status(line) { return line ~ /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: / }
  /^Test project / { next }
  /^ +Start +[0-9]+: / { next }
  status($0) {
    done++
    if (total == "") { total = $1; sub(/^[0-9]+\//, "", total) }
    if ($0 ~ / Passed +[0-9.]+ sec$/) { inFailure = 0; passed++ }
    else { inFailure = 1; failures = failures $0 "\n" }
    if (progress) printf "\r%d/%d tests run", done, total
    next
  }
  /^Label Time Summary:/ { skipping = 1; next }
  skipping { if ($0 == "") skipping = 0; next }
  /tests passed, [0-9]+ tests? failed/ {
    if (progress) printf "\r%*s\r", 40, ""
    if (failures != "") printf "%s\n", failures
    inFailure = 0
  }
  inFailure { failures = failures $0 "\n"; next }
  { print }
'
