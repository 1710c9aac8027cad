#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format (with the tree's .clang-format) makes of it.
# With a base commit as argument, checks only the files changed since that commit.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  files=$(git diff --name-only --diff-filter=d "$1" -- '*.h' '*.cpp')
else
  files=$(git ls-files -- '*.h' '*.cpp')
fi
[ -n "$files" ] || exit 0
echo "$files" | xargs -P "$(nproc)" -n 40 clang-format --dry-run --Werror
