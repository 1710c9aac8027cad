#!/usr/bin/env bash
# Runs every benchmark executable in the given folder; extra arguments go to each one.
set -euo pipefail
dir=${1:?benchmark folder}
shift || true
found=0
for bench in "$dir"/*Bench; do
  [ -x "$bench" ] || continue
  found=1
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2 "$@"
done
[ "$found" -eq 1 ] || { echo "no benchmarks built in $dir"; exit 1; }
