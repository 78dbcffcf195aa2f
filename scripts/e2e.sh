#!/usr/bin/env bash
# Runs every end-to-end test (tests/e2e/*_test.sh) against the real binary in tmux and ends
# with the line "N passed, M failed". Exits non-zero when any test failed.
#   scripts/e2e.sh              uses build/rhythmate
#   RHYTHMATE_BIN=path scripts/e2e.sh
#   E2E_QUIET=1 scripts/e2e.sh  prints only the failing tests, each in full
set -uo pipefail
cd "$(dirname "$0")/.."

quiet="${E2E_QUIET:-0}"
output="$(mktemp "${TMPDIR:-/tmp}/rhythmate-e2e-output.XXXXXX")"
trap 'rm -f "$output"' EXIT
passed=0
failed=0
for test in tests/e2e/*_test.sh; do
  if [[ "$quiet" == 1 ]]; then
    if bash "$test" >"$output" 2>&1; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "== $(basename "$test")"
      cat "$output"
    fi
  else
    echo "== $(basename "$test")"
    if bash "$test"; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
