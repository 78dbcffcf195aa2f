#!/usr/bin/env bash
# The whole test suite: unit tests, the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the end-to-end tests in tmux with the real binary.
#   scripts/test.sh          everything
#   scripts/test.sh --fast   the unit tests only
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --tests

echo "== layer check"
python3 scripts/check_layers.py src

echo "== formatting"
clang-format --dry-run --Werror $(find src tests bench fuzz -name '*.cpp' -o -name '*.h')
echo "formatting: every source file as .clang-format has it"

echo "== unit tests"
ctest --test-dir build --output-on-failure -j"$(nproc)"

if [[ "${1:-}" == "--fast" ]]; then
  exit 0
fi

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRHYTHMATE_SANITIZE=ON -DRHYTHMATE_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$(nproc)" --target rhythmate_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"

echo "== end-to-end tests"
bash scripts/e2e.sh

echo "== fuzz targets, a short bounded run each"
bash scripts/fuzz.sh 20
