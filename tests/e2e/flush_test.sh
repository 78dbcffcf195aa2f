#!/usr/bin/env bash
# The swing of the Metronome page is a flip of the shown video page, and the terminal must
# get each flip whole: the output of one beat reaches the terminal in a single write, so the
# terminal never shows a rod half moved. The writes are watched with strace; the program's
# trace marks each presented screen, so the writes to the terminal between two marks are
# the pieces of one screen.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

if ! command -v strace >/dev/null; then
  fail "strace is needed to watch the writes to the terminal"
  finish
fi

writes="$E2E_WORK/writes"
trace="$E2E_WORK/trace"
program="$RHYTHMATE_BIN"
# The pane runs strace, which runs the program; strace -o keeps its own lines apart.
RHYTHMATE_BIN="$(command -v strace)"
start_rhythmate -- -f -qq -e trace=write -e signal=none -s 200 -o "$writes" \
  "$program" --audio=none --trace="$trace"
RHYTHMATE_BIN="$program"
answer_dialog "" "" y || finish
send_keys F9
check "the Metronome page shows" wait_for_text "Metronome page" 5
send_keys Space
check "the run goes on for some beats" wait_until 10 \
  bash -c "[[ \$(grep -c \$'\tbeat-step\t' '$trace') -ge 8 ]]"
send_keys Space
send_keys F9
# The second SPACE finishes the run at the end of its bar; the Main page then shows Pause.
run_paused() { [[ "$(layout_text 11 14 6)" == "─Pause" ]]; }
check "the run finishes" wait_until 10 run_paused
quit_program
check "the program ends" wait_for_end 10

# For each screen presented while a side page (video page 5 or 7) was shown: the number of
# writes to the terminal since the screen before it.
pieces="$(awk '
  /write\(1, / { n++; next }
  /screen-flush\\t/ {
    if ($0 ~ /screen-flush\\t[57]\\t/) print n
    n = 0
  }' "$writes")"
flips="$(printf '%s\n' "$pieces" | grep -c .)"
check "beats were shown on the side pages ($flips)" test "$flips" -ge 6
check_equal "each beat reaches the terminal in one write" "" \
  "$(printf '%s\n' "$pieces" | grep -vx 1 | sort -u | tr '\n' ' ')"

finish
