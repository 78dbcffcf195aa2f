#!/usr/bin/env bash
# Builds the program and runs the unit tests in a Debian 13 root, then starts the built
# program there once: --version, and a 2 s render whose WAV header and length are checked.
# The root (build/debian13-root, made by debootstrap) is kept: a later run installs only the
# packages it misses and builds incrementally in the root's /rhythmate/build. The sources
# are copied in, never mounted. The last line is the summary: "N passed, M failed" for the
# unit tests and what ran, or what failed. The logs are in build/test-logs/debian13-*.log.
#   scripts/debian13.sh      as root (debootstrap, chroot and mount need it)
# RHYTHMATE_JOBS sets the parallel jobs; RHYTHMATE_DEBIAN_MIRROR the archive
# (default http://deb.debian.org/debian).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
source scripts/packages.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "not run: making and entering a Debian 13 root needs root (debootstrap, chroot, mount)"
  exit 1
fi

# Everything below runs in a mount namespace of its own: what is mounted in the root is never
# seen outside it, and goes with the namespace however this script ends (SIGKILL too).
if [[ -z "${RHYTHMATE_DEBIAN13_NAMESPACE:-}" ]] && unshare --mount --propagation private true 2>/dev/null; then
  exec env RHYTHMATE_DEBIAN13_NAMESPACE=1 unshare --mount --propagation private -- bash "$PWD/scripts/debian13.sh" "$@"
fi

started=$SECONDS
root="$(pwd -P)/build/debian13-root"
logs="$(pwd -P)/build/test-logs"
mirror="${RHYTHMATE_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
jobs="${RHYTHMATE_JOBS:-$(nproc)}"
complete_mark="$root/var/lib/rhythmate-root-complete"
# What setup.sh builds with, and the unit tests' own.
packages=(cmake g++ make pkg-config libncurses-dev librtaudio-dev libpulse-dev libasound2-dev libsndfile1-dev
  googletest libgtest-dev libgmock-dev)
mkdir -p "$logs"

# ---- leaving: nothing stays mounted in the root, nothing runs in it ----

mounts_in_root() {
  awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts |
    sort -r
}

processes_in_root() {
  local link pid
  for link in /proc/[0-9]*/root; do
    pid="${link#/proc/}"
    pid="${pid%/root}"
    [[ "$pid" == "$$" ]] && continue
    [[ "$(readlink "$link" 2>/dev/null)" == "$root" ]] && echo "$pid"
  done
}

leave_root() {
  local -a left
  mapfile -t left < <(processes_in_root)
  if ((${#left[@]} > 0)); then
    kill -TERM "${left[@]}" 2>/dev/null
    sleep 1
    mapfile -t left < <(processes_in_root)
    ((${#left[@]} == 0)) || kill -KILL "${left[@]}" 2>/dev/null
  fi
  local target
  while read -r target; do
    [[ -n "$target" ]] || continue
    umount "$target" 2>/dev/null || umount --lazy "$target"
  done < <(mounts_in_root)
}

trap leave_root EXIT
# Interrupted: tidy up, then end by the same signal, so that the calling script stops too.
for signal in INT TERM HUP; do
  trap "leave_root; trap - $signal EXIT; kill -$signal \$\$" "$signal"
done

# fail WHAT [LOG]: the end of the log, then the summary line, and out.
fail() {
  if [[ -n "${2:-}" && -f "$2" ]]; then
    echo "-- the end of $2"
    tail -n 60 "$2"
  fi
  echo "$1 ($((SECONDS - started)) s)"
  exit 1
}

# in_root COMMAND...: runs a command in the root with a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

# ---- the root ----

ensure_packages debootstrap >"$logs/debian13-host.log" 2>&1 ||
  fail "debootstrap could not be installed" "$logs/debian13-host.log"

made=0
if [[ ! -f "$complete_mark" ]]; then
  made=1
  if [[ -e "$root" ]]; then
    # A root that debootstrap did not finish: made again. Nothing is mounted in it (above),
    # and the removal never crosses into another file system anyway.
    leave_root
    [[ -z "$(mounts_in_root)" ]] || fail "something stays mounted in $root"
    rm -rf --one-file-system "$root"
  fi
  echo "making a Debian 13 root in $root"
  debootstrap --variant=minbase trixie "$root" "$mirror" >"$logs/debian13-debootstrap.log" 2>&1 ||
    fail "debootstrap failed" "$logs/debian13-debootstrap.log"
  # Services never start in the root; packages come without their recommendations.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  echo 'APT::Install-Recommends "false";' >"$root/etc/apt/apt.conf.d/90rhythmate"
  touch "$complete_mark"
fi

mount -t proc proc "$root/proc" || fail "cannot mount /proc in the root"
# Pseudo-terminals of the root's own, for the tests that play a terminal window.
mkdir -p "$root/dev/pts"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts" ||
  fail "cannot mount /dev/pts in the root"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx" || fail "cannot give the root its /dev/ptmx"

# The sources, copied with their times so that the build stays incremental; the build
# directories and the repository stay out.
rm -rf "$root/rhythmate/source"
mkdir -p "$root/rhythmate/source"
tar -C "$PWD" --anchored --exclude='./build*' --exclude=./.git --exclude=./fuzz-out -cf - . |
  tar -C "$root/rhythmate/source" -xf - || fail "cannot copy the sources into the root"

cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
in_root bash -c 'source /rhythmate/source/scripts/packages.sh && ensure_packages "$@"' _ \
  "${packages[@]}" >"$logs/debian13-packages.log" 2>&1 ||
  fail "the packages could not be installed in the root" "$logs/debian13-packages.log"

# ---- build, unit tests, the program once ----

tools="g++ $(in_root g++ -dumpfullversion), RtAudio $(in_root pkg-config --modversion rtaudio)"
echo "building in the root ($tools)"
in_root cmake -S /rhythmate/source -B /rhythmate/build -DRHYTHMATE_TESTS=ON -DRHYTHMATE_BENCH=ON \
  -DRHYTHMATE_WERROR=ON >"$logs/debian13-configure.log" 2>&1 ||
  fail "configuring in the root failed" "$logs/debian13-configure.log"
if ! in_root cmake --build /rhythmate/build -j"$jobs" >"$logs/debian13-build.log" 2>&1; then
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built)|^(make|gmake)\[[0-9]+\]: (Entering|Leaving)' \
    "$logs/debian13-build.log" | tail -n 80
  fail "the build in the root failed"
fi

in_root ctest --test-dir /rhythmate/build -j"$jobs" --timeout 600 --output-on-failure \
  >"$logs/debian13-ctest.log" 2>&1
ctest_status=$?
counts="$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$logs/debian13-ctest.log" | tail -n 1)"
[[ -n "$counts" ]] || fail "no unit tests ran in the root" "$logs/debian13-ctest.log"
failed="${counts%% *}"
total="${counts##* }"
tests_line="$((total - failed)) passed, $failed failed"
if ((ctest_status != 0)); then
  grep -vE '^ *Start +[0-9]+:|Passed +[0-9.]+ sec$' "$logs/debian13-ctest.log"
  fail "$tests_line: unit tests in the root"
fi

version="$(in_root /rhythmate/build/rhythmate --version 2>&1)"
[[ "$version" == rhythmate\ * ]] || fail "--version in the root printed: $version"

render=/tmp/rhythmate-render.wav
rm -f "$root$render"
in_root /rhythmate/build/rhythmate --render="$render" --rhythm=4 --tempo=120 --seconds=2 \
  >"$logs/debian13-render.log" 2>&1 || fail "the render in the root failed" "$logs/debian13-render.log"
# A 48 kHz mono 16-bit WAV file of 2 s: its header, its length, and clicks in it.
wav="$root$render"
field() { od -A n -t "$1" -j "$2" -N "$3" "$wav" | tr -d ' \n'; }
size="$(stat -c %s "$wav")"
if [[ "$(head -c 4 "$wav")" != RIFF || "$(field c 8 4)" != WAVE || "$(field c 36 4)" != data ]]; then
  fail "the render in the root is no WAV file: $(od -A d -t x1 -N 44 "$wav" | head -n 3 | tr '\n' ' ')"
fi
channels="$(field u2 22 2)" rate="$(field u4 24 4)" bits="$(field u2 34 2)"
byte_rate="$(field u4 28 4)" data="$(field u4 40 4)"
if [[ "$channels/$rate/$bits" != 1/48000/16 ]] || ((data != 2 * byte_rate || size != 44 + data)); then
  fail "the render in the root: $channels channel(s), $rate Hz, $bits bits, $data data bytes at $byte_rate a second, $size bytes in all"
fi
if cmp -s -i 44:0 -n "$data" "$wav" /dev/zero; then
  fail "the render in the root is silent"
fi

how="warm"
((made == 1)) && how="cold: the root made"
echo "$tests_line (unit tests in Debian 13: $tools; --version and a 2 s render checked; $((SECONDS - started)) s, $how)"
