#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from the
# committed seeds (fuzz/corpus/NAME/, taken from the unit tests' tables by fuzz/make_seeds.py).
# New inputs found go to fuzz-out/NAME/, crashes to fuzz-out/NAME-crash-*. Ends with the
# line "N passed, M failed" (targets).
#   scripts/fuzz.sh [SECONDS]    (default 30 seconds per target)
#   FUZZ_QUIET=1 scripts/fuzz.sh  the build's and each run's output only when they fail
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
quiet="${FUZZ_QUIET:-0}"
jobs="${RHYTHMATE_JOBS:-$(nproc)}"

mkdir -p fuzz-out
if ! { cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRHYTHMATE_FUZZ=ON -DRHYTHMATE_TESTS=OFF -DRHYTHMATE_BENCH=OFF &&
  cmake --build build-fuzz -j"$jobs"; } >fuzz-out/build.log 2>&1; then
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built)' fuzz-out/build.log
  echo "0 passed, 1 failed (the fuzz build)"
  exit 1
fi
[[ "$quiet" == 1 ]] || tail -n 1 fuzz-out/build.log

passed=0
failed=0
for target in build-fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus="fuzz-out/$name"
  seeds="fuzz/corpus/$name"
  mkdir -p "$corpus"
  [[ -d "$seeds" ]] || echo "$name: no seeds in $seeds, starting from nothing"
  [[ "$quiet" == 1 ]] || echo "== $name for ${seconds}s"
  if "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="fuzz-out/$name-" "$corpus" $([[ -d "$seeds" ]] && echo "$seeds") \
    2>"fuzz-out/$name.log"; then
    passed=$((passed + 1))
    [[ "$quiet" == 1 ]] || grep -E 'stat::number_of_executed_units' "fuzz-out/$name.log"
  else
    failed=$((failed + 1))
    echo "FAILED: $name (see fuzz-out/$name.log)"
    tail -n 30 "fuzz-out/$name.log"
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
