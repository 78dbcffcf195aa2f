#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS]   (default 30 seconds per target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRHYTHMATE_FUZZ=ON -DRHYTHMATE_TESTS=OFF -DRHYTHMATE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"

mkdir -p fuzz-out
status=0
for target in build-fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus="fuzz-out/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 \
      -artifact_prefix="fuzz-out/$name-" "$corpus" 2>"fuzz-out/$name.log"; then
    echo "FAILED: $name (see fuzz-out/$name.log)"
    tail -n 30 "fuzz-out/$name.log"
    status=1
  fi
done
exit $status
