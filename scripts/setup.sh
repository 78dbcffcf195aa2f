#!/usr/bin/env bash
# Installs what the program needs (Debian) and builds it, in Release, in build/.
#   scripts/setup.sh     then start ./build/rhythmate
# Only the program is built: the tests and benchmarks are the test command's
# (scripts/test.sh). A build/ the test command configured keeps its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

build_packages=(cmake g++ make pkg-config libncurses-dev librtaudio-dev libpulse-dev libasound2-dev libsndfile1-dev)
ensure_packages "${build_packages[@]}" || exit 1

if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRHYTHMATE_TESTS=OFF -DRHYTHMATE_BENCH=OFF >/dev/null
fi
cmake --build build -j"${RHYTHMATE_JOBS:-$(nproc)}" --target rhythmate
