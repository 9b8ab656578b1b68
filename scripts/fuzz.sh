#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz, replays each target's corpus (tests/fuzz/corpus/<name> for <name>_fuzzer: the seeds and the inputs of
# every finding fixed so far), then runs each target for SECONDS (default 10), at most four at a
# time. New inputs the fuzzers find go to build-fuzz/corpus/<target>; a finding stops its target
# and is saved in build-fuzz/findings/<target>/, to be fixed and then copied into the corpus.
#
#   scripts/fuzz.sh            the short form CI runs
#   scripts/fuzz.sh 600        ten minutes each
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCWLOG_FUZZ=ON \
  -DCWLOG_WERROR=ON -DBUILD_TESTING=OFF -DCWLOG_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build-fuzz" -j"$jobs" >/dev/null

# The simulated machine keeps its files in a fresh temporary directory per input: in memory where
# there is room for it.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

fuzz_one() {
  local top=$1 seconds=$2 target=$3
  local binary=$top/build-fuzz/$target corpus=$top/tests/fuzz/corpus/${target%_fuzzer}
  local work=$top/build-fuzz/corpus/$target findings=$top/build-fuzz/findings/$target/
  local log=$top/build-fuzz/$target.log
  mkdir -p "$work" "$findings"
  if ! "$binary" -runs=0 "$corpus" >"$log" 2>&1; then
    echo "$target: FAILED replaying tests/fuzz/corpus/${target%_fuzzer} (see $log)"
    return 1
  fi
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings" "$work" "$corpus" >>"$log" 2>&1; then
    echo "$target: FINDING after $seconds s (see $log and $findings)"
    return 1
  fi
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "$target: corpus replayed, $runs executions in $seconds s, no finding"
}
export -f fuzz_one

targets=$(cd "$top/tests/fuzz" && ls ./*_fuzzer.cc | sed 's|^\./||; s|\.cc$||')
printf '%s\n' $targets | xargs -P 4 -I{} bash -c 'fuzz_one "$@"' _ "$top" "$seconds" {}
