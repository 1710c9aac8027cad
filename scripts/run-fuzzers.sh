#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given seconds, FUZZ_JOBS of them at once, then
# prints one line per target: runs, executions per second, peak memory and the outcome.
# Usage: run-fuzzers.sh <build folder> <seconds> <jobs>
set -uo pipefail
build=$1 seconds=$2 jobs=$3
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$build/crashes" "$build/logs"

run_one() {
  local name=$1 build=$2 seconds=$3 top=$4
  local binary=$build/fuzz/${name}Fuzzer dir=$top/fuzz/$name
  [ -x "$binary" ] || return 0
  mkdir -p "$build/corpus/$name"
  # shellcheck disable=SC2046
  "$binary" -max_total_time="$seconds" -print_final_stats=1 $(cat "$dir/flags.txt" 2>/dev/null) \
    -artifact_prefix="$build/crashes/$name-" "$build/corpus/$name" "$dir/corpus" \
    > "$build/logs/$name.log" 2>&1
  echo $? > "$build/logs/$name.status"
}
export -f run_one

for dir in "$top"/fuzz/*/; do basename "$dir"; done |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$build" "$seconds" "$top"

failed=0
printf '%-40s %12s %10s %10s  %s\n' target runs exec/s "rss MB" outcome
for dir in "$top"/fuzz/*/; do
  name=$(basename "$dir") log=$build/logs/$(basename "$dir").log
  [ -f "$log" ] || continue
  runs=$(awk '/stat::number_of_executed_units:/ {print $2}' "$log")
  rate=$(awk '/stat::average_exec_per_sec:/ {print $2}' "$log")
  rss=$(awk '/stat::peak_rss_mb:/ {print $2}' "$log")
  status=$(cat "$build/logs/$name.status")
  outcome=clean
  if [ "$status" != 0 ]; then outcome="FAILED (exit $status, see $log)"; failed=1; fi
  printf '%-40s %12s %10s %10s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "${rss:-?}" "$outcome"
done
exit $failed
