#!/usr/bin/env bash
# Installs what the build needs (Debian), configures and builds RHYTHMATE in build/.
#   scripts/setup.sh          build packages only
#   scripts/setup.sh --tests  also the packages the test suite needs
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config libncurses-dev librtaudio-dev libpulse-dev libasound2-dev googletest libgtest-dev libgmock-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(tmux strace pulseaudio pulseaudio-utils jackd1 python3 clang clang-format libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
fi

werror=OFF
[[ "${1:-}" == "--tests" ]] && werror=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRHYTHMATE_WERROR="$werror" >/dev/null
cmake --build build -j"$(nproc)"
