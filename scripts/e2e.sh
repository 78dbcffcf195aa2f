#!/usr/bin/env bash
# Runs every end-to-end test (tests/e2e/*_test.sh) against the real binary in tmux and ends
# with the line "N passed, M failed". Exits non-zero when any test failed.
#   scripts/e2e.sh              uses build/rhythmate
#   RHYTHMATE_BIN=path scripts/e2e.sh
set -uo pipefail
cd "$(dirname "$0")/.."

passed=0
failed=0
for test in tests/e2e/*_test.sh; do
  echo "== $(basename "$test")"
  if bash "$test"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
