#!/usr/bin/env bash
# update-test-costs.sh <asan build folder> <tsan build folder>: writes the tests that took over a
# second in those trees' last runs to cmake/test-costs/, the order a fresh tree's first run starts from.
set -euo pipefail
cd "$(dirname "$0")/.."
for pair in "asan:$1" "tsan:$2"; do
  name=${pair%%:*}
  data=${pair#*:}/Testing/Temporary/CTestCostData.txt
  [ -f "$data" ] || { echo "update-test-costs: no $data" >&2; exit 1; }
  awk '$0 == "---" { exit } NF == 3 && $3 >= 1.0 { printf "%s 1 %.1f\n", $1, $3 }' "$data" |
    sort -k3,3nr > "cmake/test-costs/$name.txt"
  echo "---" >> "cmake/test-costs/$name.txt"
  echo "update-test-costs: $(($(wc -l < cmake/test-costs/$name.txt) - 1)) tests in cmake/test-costs/$name.txt"
done
