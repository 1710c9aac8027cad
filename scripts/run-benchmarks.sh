#!/usr/bin/env bash
# Runs every benchmark executable in the given folder; extra arguments go to each one. Benchmarks
# that read the interoperability corpus find it through TAVRIN_INTEROP_CORPUS, by default the
# shared corpus beside the clone (where CI places it).
set -euo pipefail
dir=${1:?benchmark folder}
shift || true
corpus="$(cd "$(dirname "$0")/../.." && pwd)/shared/interop-corpus"
if [ -z "${TAVRIN_INTEROP_CORPUS:-}" ] && [ -d "$corpus" ]; then
  export TAVRIN_INTEROP_CORPUS="$corpus"
fi
found=0
for bench in "$dir"/*Bench; do
  [ -x "$bench" ] || continue
  found=1
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2 "$@"
done
[ "$found" -eq 1 ] || { echo "no benchmarks built in $dir"; exit 1; }
