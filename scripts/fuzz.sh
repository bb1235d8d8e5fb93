#!/bin/sh
# Runs every fuzz target in turn for FUZZ_SECONDS seconds each (default 60)
# and prints what each did: executions, coverage, and any crash. The corpora
# grow outside the project, in $TOME_FUZZ_CORPORA (default
# ~/.cache/tome-fuzz/<target>), seeded from fuzz/corpus/<target>; crashing
# inputs are saved there too (crash-*) and should become a file of
# fuzz/corpus/<target> once fixed, where the tests replay them.
# Usage: scripts/fuzz.sh BUILD_DIR [TARGET...]
set -e
build=$1
shift
if [ $# -eq 0 ]; then
  for target in "$build"/fuzz/fuzz_*; do [ -x "$target" ] && set -- "$@" "${target##*/fuzz_}"; done
fi
seconds=${FUZZ_SECONDS:-60}
corpora=${TOME_FUZZ_CORPORA:-${XDG_CACHE_HOME:-$HOME/.cache}/tome-fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for name in "$@"; do
  corpus="$corpora/$name"
  mkdir -p "$corpus"
  log="$corpus.log"
  echo "fuzz_$name: $seconds s, corpus $corpus"
  if (cd "$corpus" && "$root/$build/fuzz/fuzz_$name" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$corpus/" \
        "$corpus" "$root/fuzz/corpus/$name") >"$log" 2>&1; then
    result=ok
  else
    result="FAILED (see $log)"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  echo "  $result: ${runs:-0} executions, ${cov:-cov: ?}, corpus $(ls "$corpus" | wc -l) inputs"
done
exit $status
