#!/bin/sh
# Runs every fuzz target for FUZZ_SECONDS seconds each (default 60), in turn
# or, with FUZZ_PARALLEL=1, all at once (one process a target), and prints
# what each did: executions and their rate, coverage, and any crash. Inputs
# are at most FUZZ_MAX_LEN bytes (default 4096, libFuzzer's own default,
# which a larger seed would otherwise raise). The corpora grow outside the
# project, in $TOME_FUZZ_CORPORA (default ~/.cache/tome-fuzz/<target>),
# seeded from fuzz/corpus/<target>; crashing inputs are saved there too
# (crash-*) and should become a file of fuzz/corpus/<target> once fixed,
# where the tests replay them.
# Usage: scripts/fuzz.sh BUILD_DIR [TARGET...]
set -e
build=$1
shift
if [ $# -eq 0 ]; then
  for target in "$build"/fuzz/fuzz_*; do [ -x "$target" ] && set -- "$@" "${target##*/fuzz_}"; done
fi
seconds=${FUZZ_SECONDS:-60}
maxlen=${FUZZ_MAX_LEN:-4096}
corpora=${TOME_FUZZ_CORPORA:-${XDG_CACHE_HOME:-$HOME/.cache}/tome-fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)

# fuzz NAME: runs one target; its log is $corpora/NAME.log, and
# $corpora/NAME.status holds ok or FAILED.
fuzz() {
  corpus="$corpora/$1"
  mkdir -p "$corpus"
  if (cd "$corpus" && "$root/$build/fuzz/fuzz_$1" -max_total_time="$seconds" \
        -max_len="$maxlen" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$corpus/" "$corpus" "$root/fuzz/corpus/$1") >"$corpus.log" 2>&1; then
    echo ok >"$corpus.status"
  else
    echo "FAILED (see $corpus.log)" >"$corpus.status"
  fi
}

report() {
  corpus="$corpora/$1"
  log="$corpus.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  echo "fuzz_$1: $(cat "$corpus.status"): ${runs:-0} executions (${rate:-0} a second)," \
    "${cov:-cov: ?}, corpus $(ls "$corpus" | wc -l) inputs"
}

mkdir -p "$corpora"
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  echo "$# targets at once, $seconds s each, corpora in $corpora"
  for name in "$@"; do fuzz "$name" & done
  wait
else
  for name in "$@"; do
    echo "fuzz_$name: $seconds s, corpus $corpora/$name"
    fuzz "$name"
  done
fi
status=0
for name in "$@"; do
  report "$name"
  [ "$(cat "$corpora/$name.status")" = ok ] || status=1
done
exit $status
