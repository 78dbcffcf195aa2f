#!/usr/bin/env bash
# Steps of the system clock during a run (faketime moves CLOCK_REALTIME only): the run
# timer, the time per bar and the tempo figures go on with the steady clock; the time of
# day shown follows the stepped clock.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

library="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)"
if [[ -z "$library" ]]; then
  echo "  skipped: libfaketime is not installed (package faketime)"
  finish
fi
offset="$E2E_WORK/faketime"
echo "+0" >"$offset"

# "Time/Bar:  2.0000s" style fields of the statistics box, in layout columns.
timer() { layout_text 22 32 9; }
time_per_bar() { layout_text 21 32 9; }
actual() { layout_text 19 32 7; }
time_of_day() { layout_text 23 33 8; }
seconds_of() { awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }' <<<"$1"; }

# expect_steady WHAT SHIFT: the figures after the clock was moved by SHIFT seconds.
expect_steady() {
  local what="$1" shift="$2" before after
  before="$(timer)"
  sleep 3
  after="$(timer)"
  check "$what: the run timer reads seconds ('$after')" grep -qE '^ *[0-9]+(\.[0-9]+)?s$' <<<"$after"
  check "$what: the run timer went on by about 3 s ('$before' -> '$after')" \
    awk -v a="${before%s}" -v b="${after%s}" 'BEGIN { d = b - a; exit !(d > 2 && d < 4.5) }'
  check "$what: time per bar still about 2 s ('$(time_per_bar)')" \
    awk -v t="$(time_per_bar)" 'BEGIN { sub(/s$/, "", t); t += 0; exit !(t > 1.9 && t < 2.1) }'
  check "$what: the tempo measured still about 120 ('$(actual)')" \
    awk -v t="$(actual)" 'BEGIN { t += 0; exit !(t > 110 && t < 130) }'
  local wall shown difference
  wall="$(seconds_of "$(date -d "$shift seconds" +%T)")"
  shown="$(seconds_of "$(time_of_day)")"
  difference=$(((wall - shown + 86400) % 86400))
  check "$what: the time of day follows the clock ($(time_of_day))" \
    bash -c '(( $1 <= 2 || $1 >= 86398 ))' _ "$difference"
}

start_rhythmate --env LD_PRELOAD="$library" --env FAKETIME_TIMESTAMP_FILE="$offset" \
  --env FAKETIME_NO_CACHE=1 --env FAKETIME_DONT_FAKE_MONOTONIC=1 -- --audio=none
answer_dialog "" "" y || finish
send_keys Space
check "the run reaches bar 3" wait_until 15 bar_number_at_least 3

echo "-120" >"$offset"
expect_steady "two minutes back" -120
echo "+3600" >"$offset"
expect_steady "an hour forward" 3600
# As after a long suspend: the date moves on by two days at once.
echo "+172800" >"$offset"
expect_steady "two days forward" 172800
check "two days forward: the date line follows the clock ($(layout_text 24 33 8))" \
  grep -qxF -e "$(date -d "172800 seconds" +%d/%m-%y)" -e "$(date -d "172790 seconds" +%d/%m-%y)" \
  <<<"$(layout_text 24 33 8)"

quit_program
check "the program ends" wait_for_end 5
check_equal "exit status" 0 "$(exit_status)"
finish
