#!/usr/bin/env bash
# The whole test suite. Installs what is missing (Debian), configures and builds the tests in
# build/ (warnings are errors), then runs each stage: the layer check, the formatting, the
# unit tests, the build and unit tests with clang++ in build-clang/ (warnings are errors
# too), clang-tidy over src/ as .clang-tidy has it, the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the PC and host tests under ThreadSanitizer, the end-to-end
# tests in tmux, the fuzz targets, the installation and package, and the build and unit
# tests in a Debian 13 root (as root). Each stage prints one line, and a failure in full; the
# end is one summary line per stage and the closing line "N passed, M failed" (stages).
#   scripts/test.sh          everything
#   scripts/test.sh --fast   the layer check, the formatting and the unit tests (g++, clang++)
# RHYTHMATE_JOBS sets the parallel jobs (default: the number of processors).
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

fast=0
[[ "${1:-}" == "--fast" ]] && fast=1
jobs="${RHYTHMATE_JOBS:-$(nproc)}"
logs="build/test-logs"

build_packages=(cmake g++ make pkg-config libncurses-dev librtaudio-dev libpulse-dev libasound2-dev libsndfile1-dev)
test_packages=(lintian googletest libgtest-dev libgmock-dev flac tmux strace pulseaudio pulseaudio-utils "$(jack_server_package)" faketime python3 clang clang-format clang-tidy dpkg-dev man-db groff-base desktop-file-utils)
test_packages+=(xvfb xterm xdotool)  # a real terminal window that resizes, on a virtual display
ensure_packages "${build_packages[@]}" "${test_packages[@]}" || exit 1
# The clang runtime is named by the clang version, known once clang is there.
runtime="$(clang_runtime_package)"
if [[ -z "$runtime" ]]; then
  echo "cannot tell which clang runtime package this clang needs"
  exit 1
fi
ensure_packages "$runtime" || exit 1

mkdir -p "$logs"
if ! cmake -S . -B build -DRHYTHMATE_TESTS=ON -DRHYTHMATE_BENCH=ON -DRHYTHMATE_WERROR=ON \
  >"$logs/configure.log" 2>&1; then
  cat "$logs/configure.log"
  echo "configuring build/ failed"
  exit 1
fi

stage_names=()
stage_lines=()
# record NAME STATUS LINE: keeps the stage's summary line and prints it now.
record() {
  local name="$1" status="$2" line="$3" mark="ok"
  ((status == 0)) || mark="FAILED"
  stage_names+=("$name:$status")
  stage_lines+=("$(printf '%-12s %-6s %s' "$name" "$mark" "$line")")
  echo "${stage_lines[-1]}"
}

# quiet_build LOG CMAKE-BUILD-ARGS...: builds, printing nothing unless it fails; then the
# compiler's messages, without the progress lines.
quiet_build() {
  local log="$1"
  shift
  if cmake --build "$@" -j"$jobs" >"$log" 2>&1; then return 0; fi
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built)|^(make|gmake)\[[0-9]+\]: (Entering|Leaving)' "$log"
  return 1
}

# run_ctest NAME BUILD_DIR [PREFIX...]: runs the tests of a build and prints "N passed, M
# failed"; on failure each failing test's output goes to stderr in full, from that run and
# from a second run of the failed tests alone (a failure that the second run does not repeat
# still shows how it failed). PREFIX runs ctest under a command (e.g. setarch).
run_ctest() {
  local name="$1" dir="$2" log="$logs/$1-ctest.log" counts
  shift 2
  "$@" ctest --test-dir "$dir" -j"$jobs" --timeout 600 --output-on-failure >"$log" 2>&1
  local status=$?
  counts="$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)"
  if ((status != 0)); then
    echo "== $name: the failures as they happened" >&2
    grep -vE '^ *Start +[0-9]+:|Passed +[0-9.]+ sec$' "$log" >&2
    echo "== $name: the failed tests run again" >&2
    "$@" ctest --test-dir "$dir" --rerun-failed --output-on-failure 2>&1 |
      grep -vE '^ *Start +[0-9]+:' >&2
  fi
  if [[ -n "$counts" ]]; then
    local failed="${counts%% *}" total="${counts##* }"
    echo "$((total - failed)) passed, $failed failed"
  else
    echo "no tests ran"
  fi
  return $status
}

echo "== layers"
{
  layers="$(bash scripts/check_layers.sh src)"
  layers_status=$?
  links="$(bash scripts/check_pc_links.sh build)"
  links_status=$?
}
if ((layers_status != 0 || links_status != 0)); then
  printf '%s\n%s\n' "$layers" "$links"
  record layers 1 "include arrows or the PC library's links are wrong (above)"
else
  record layers 0 "every include runs down the layers; the PC's library links alone"
fi

echo "== formatting"
mapfile -t sources < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
if clang-format --dry-run --Werror "${sources[@]}" >"$logs/format.log" 2>&1; then
  record formatting 0 "${#sources[@]} files as .clang-format has them"
else
  cat "$logs/format.log"
  record formatting 1 "$(grep -c 'error:' "$logs/format.log") places differ from .clang-format (above)"
fi

echo "== unit tests"
if quiet_build "$logs/build.log" build; then
  line="$(run_ctest unit build)"
  record unit $? "$line"
else
  record unit 1 "the build failed (above)"
fi

echo "== build and unit tests with clang++"
if cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DRHYTHMATE_TESTS=ON \
  -DRHYTHMATE_BENCH=ON -DRHYTHMATE_WERROR=ON >"$logs/clang-configure.log" 2>&1 &&
  quiet_build "$logs/clang-build.log" build-clang; then
  line="$(run_ctest clang build-clang)"
  record clang $? "$line"
else
  record clang 1 "the clang++ build failed (above or $logs/clang-configure.log)"
fi

if ((fast == 0)); then
  echo "== clang-tidy over src/"
  # Every source under src/ that the clang build compiles, with the flags it compiles them
  # with; the headers under src/ are checked as the sources include them.
  if [[ -f build-clang/compile_commands.json ]]; then
    run-clang-tidy -p build-clang -j"$jobs" -quiet "^$PWD/src/" >"$logs/tidy.log" 2>&1
    status=$?
    sed -i -r 's/\x1b\[[0-9;]*m//g' "$logs/tidy.log"
    tidied="$(grep -c "\"file\": \"$PWD/src/" build-clang/compile_commands.json)"
    findings="$(grep -E "^$PWD/src/[^ ]*: (warning|error): " "$logs/tidy.log" | sort -u)"
    if ((status == 0)); then
      record clang-tidy 0 "$tidied files under src/, no findings"
    else
      grep -vE '^(clang-tidy|Suppressed|Use -header-filter|[0-9]+ warnings? (and [0-9]+ errors? )?generated)' \
        "$logs/tidy.log"
      record clang-tidy 1 "$(grep -c . <<<"$findings") findings in $tidied files under src/ (above)"
    fi
  else
    record clang-tidy 1 "no compile commands: the clang++ build was not configured (above)"
  fi

  echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  if cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DRHYTHMATE_SANITIZE=ON \
    -DRHYTHMATE_BENCH=OFF >"$logs/sanitize-configure.log" 2>&1 &&
    quiet_build "$logs/sanitize-build.log" build-sanitize --target rhythmate_tests; then
    line="$(ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest sanitizers build-sanitize)"
    record sanitizers $? "$line"
  else
    record sanitizers 1 "the sanitizer build failed (above or $logs/sanitize-configure.log)"
  fi

  echo "== PC and host tests under ThreadSanitizer"
  # ThreadSanitizer needs the address layout it knows; newer kernels randomise beyond it,
  # so the tests run without address randomisation.
  if cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRHYTHMATE_TSAN=ON \
    -DRHYTHMATE_BENCH=OFF >"$logs/tsan-configure.log" 2>&1 &&
    quiet_build "$logs/tsan-build.log" build-tsan --target rhythmate_pc_host_tests; then
    line="$(TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest tsan build-tsan setarch "$(uname -m)" -R)"
    record TSan $? "$line"
  else
    record TSan 1 "the ThreadSanitizer build failed (above or $logs/tsan-configure.log)"
  fi

  echo "== end-to-end tests"
  E2E_QUIET=1 bash scripts/e2e.sh >"$logs/e2e.log" 2>&1
  status=$?
  ((status == 0)) || grep -v '^[0-9]* passed, [0-9]* failed$' "$logs/e2e.log"
  record end-to-end $status "$(tail -n 1 "$logs/e2e.log") (scripts)"

  echo "== fuzz targets, a short bounded run each"
  FUZZ_QUIET=1 bash scripts/fuzz.sh 20 >"$logs/fuzz.log" 2>&1
  status=$?
  ((status == 0)) || grep -v '^[0-9]* passed, [0-9]* failed$' "$logs/fuzz.log"
  record fuzz $status "$(tail -n 1 "$logs/fuzz.log") (targets, 20 s each)"

  echo "== installation and package"
  bash tests/install/install_test.sh build >"$logs/install.log" 2>&1
  status=$?
  ((status == 0)) || grep -E '^[^ ]|FAILED' "$logs/install.log"
  lintian_note="$(grep -q '^  skipped: lintian' "$logs/install.log" && echo '; lintian not installed')"
  record install $status "$(grep -c '  ok:' "$logs/install.log") passed, $(grep -c '  FAILED:' "$logs/install.log") failed (checks$lintian_note)"

  echo "== build and unit tests in a Debian 13 root"
  bash scripts/debian13.sh >"$logs/debian13.log" 2>&1
  status=$?
  ((status == 0)) || head -n -1 "$logs/debian13.log"
  record debian13 $status "$(tail -n 1 "$logs/debian13.log")"
fi

echo "== summary"
passed=0
failed=0
for index in "${!stage_names[@]}"; do
  echo "${stage_lines[$index]}"
  if [[ "${stage_names[$index]##*:}" == 0 ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
((failed == 0))
