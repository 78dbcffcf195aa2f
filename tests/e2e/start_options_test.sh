#!/usr/bin/env bash
# Starting in one command: --video, --rhythm, --tempo and --accents answer the start-up
# questions as if typed and reach the Main page with their time signature, tempo and accent
# setting; --start runs the bar at once; a bad answer is one line on stderr and status 2
# before the screen opens.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

status_tempo() { layout_text 21 16 3; }
count_in_shown() { [[ "$(layout_text 12 14 8)" == count-in ]]; }

echo "answers from the options"
while IFS='|' read -r rhythm tempo accents video signature shown_tempo accent_field; do
  start_rhythmate -- --audio=none --video="$video" --rhythm="$rhythm" --tempo="$tempo" \
    --accents="$accents"
  if ! wait_for_text "═STATUS═" 10; then
    fail "$rhythm: the Main page did not appear"
    continue
  fi
  check_equal "$rhythm: the time signature" "$signature" "$(layout_text 15 33 5)"
  check_equal "$rhythm: the tempo in the status column" "$shown_tempo" "$(status_tempo)"
  check_equal "$rhythm: the accent switch" "$accent_field" "$(layout_text 15 16 3)"
  check_equal "$rhythm: the run waits" "─Pause" "$(layout_text 11 14 6)"
  quit_program
  check "$rhythm: the program ends" wait_for_end 10
  check_equal "$rhythm: exit status" 0 "$(exit_status)"
done <<'CASES'
-4 4 6|90|yes|c|14/16| 90|─On
-3 6|1000|no|m|9/8|255|Off
4 4 4 4|31|yes|h|4/4| 32|─On
CASES

echo "the questions without an option take their defaults"
start_rhythmate -- --audio=none --tempo=100
if wait_for_text "═STATUS═" 10; then
  check_equal "the default bar" "4/4" "$(layout_text 15 33 5)"
  check_equal "the tempo given" "100" "$(status_tempo)"
  check_equal "accents on" "─On" "$(layout_text 15 16 3)"
  quit_program
  check "the program ends" wait_for_end 10
else
  fail "the Main page did not appear"
fi

echo "--start runs the bar"
start_rhythmate -- --audio=none --rhythm="-4 4 6" --tempo=120 --start
if wait_for_text "═STATUS═" 10; then
  check "the run state becomes Run" wait_for_text "──Run" 5
  check "the bar count reaches 3" wait_until 10 bar_number_at_least 3
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
else
  fail "the Main page did not appear"
fi

echo "--count-in plays its bars before the run's first"
# 4/4 at 240: a second a bar. The panel says count-in while the bar count waits.
start_rhythmate -- --audio=none --rhythm="4 4 4 4" --tempo=240 --count-in=3 --start
if wait_for_text "═STATUS═" 10; then
  check "the panel says count-in" wait_until 5 count_in_shown
  check_equal "SPACE cancels meanwhile" "SPACE:cancel" "$(layout_text 11 1 12)"
  check_equal "no bar counted in the count-in" "" "$(bar_number)"
  check "then the run counts its bars from 1" wait_until 10 bar_number_at_least 1
  check_equal "the count-in is over" "        " "$(layout_text 12 14 8)"
  check_equal "the first bar is bar 1" 1 "$(bar_number)"
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
else
  fail "the Main page did not appear"
fi
start_rhythmate -- --audio=none --rhythm="4 4 4 4" --tempo=60 --count-in=4 --start
if wait_for_text "count-in" 10; then
  send_keys Space
  check "SPACE in the count-in cancels the run" wait_for_text "─Cancel" 5
  check_equal "no bar was counted" "" "$(bar_number)"
  quit_program
  check "the cancelled program ends" wait_for_end 10
else
  fail "the count-in did not show"
fi

echo "bad answers: one line, status 2, before the screen opens"
err="$E2E_WORK/err"
while IFS='|' read -r argument line; do
  "$RHYTHMATE_BIN" --audio=none "$argument" </dev/null >"$E2E_WORK/out" 2>"$err"
  status=$?
  check_equal "$argument: exit status" 2 "$status"
  check_equal "$argument: the line on stderr" "$line" "$(head -n 1 "$err")"
  check_equal "$argument: nothing on stdout" "" "$(cat "$E2E_WORK/out")"
done <<'CASES'
--rhythm=4 x 4|rhythmate: bad value for --rhythm: '4 x 4': interval 2 has an illegal size
--rhythm=-3 0|rhythmate: bad value for --rhythm: '-3 0': interval 1 has an illegal size
--rhythm=4 4 4 4 99999|rhythmate: bad value for --rhythm: '4 4 4 4 99999': interval 5 has an illegal size
--tempo=fast|rhythmate: bad value for --tempo: 'fast': not a number
--tempo=120bpm|rhythmate: bad value for --tempo: '120bpm': not a number
--tempo=|rhythmate: bad value for --tempo: '': not a number
--rhythm=4 €|rhythmate: --rhythm: the character at byte 3 cannot be typed
--rhythm=3+3+2|rhythmate: --rhythm: '3+3+2' reads as one beat of 3; separate beats with blanks
--rhythm=4,4,4|rhythmate: --rhythm: '4,4,4' reads as one beat of 4; separate beats with blanks
--rhythm=-4 4.5 6|rhythmate: --rhythm: '4.5' reads as one beat of 4; give whole sixteenths
--rhythm=-200 4|rhythmate: --rhythm: '-200' reads as 128 beats of 4; a bar holds at most 128 beats
--tempo=96.5|rhythmate: --tempo: '96.5' reads as 96; give a whole number
--video=x|rhythmate: bad value for --video: 'x'
--accents=maybe|rhythmate: bad value for --accents: 'maybe'
CASES
# The dialog takes 1000 characters of a line: a longer answer would be cut without a word.
# (125 beats written with leading zeros: a bar holds at most 128.)
line=""
while ((${#line} < 1000)); do line+="0000004 "; done
for option in --rhythm --tempo; do
  "$RHYTHMATE_BIN" --audio=none "$option=${line}4" </dev/null >/dev/null 2>"$err"
  check_equal "$option of 1001 characters: exit status" 2 "$?"
  check_equal "$option of 1001 characters: the line on stderr" \
    "rhythmate: bad value for $option: '${line:0:60}...': longer than the 1000 characters the dialog takes" \
    "$(cat "$err")"
done
"$RHYTHMATE_BIN" --audio=none --rhythm="$line" </dev/null >/dev/null 2>"$err"
check_equal "--rhythm of 1000 characters: taken, up to the terminal check" \
  "rhythmate: standard input and output must be a terminal" "$(cat "$err")"
for argument in "--rhythm=4 x 4" "--tempo=fast" "--rhythm=3+3+2" "--tempo=96.5"; do
  "$RHYTHMATE_BIN" --audio=none "$argument" </dev/null >/dev/null 2>"$err"
  check_equal "$argument: exactly one line" 1 "$(wc -l <"$err")"
done

# On a terminal too, the line comes before anything is drawn.
start_rhythmate -- --audio=none --rhythm="4 0 4"
check "a rejected rhythm on a terminal: the program ends" wait_for_end 10
check_equal "a rejected rhythm on a terminal: exit status" 2 "$(exit_status)"
check "a rejected rhythm on a terminal: the line shows" \
  wait_for_text "rhythmate: bad value for --rhythm: '4 0 4': interval 2 has an illegal size" 2
check_equal "a rejected rhythm on a terminal: the screen was never taken" 0 "$(pane_flag alternate_on)"

# A rhythm the dialog would read otherwise than typed: refused the same way, and the
# terminal is left exactly as the shell had it.
start_rhythmate -- -V
wait_for_end 10 || fail "the baseline run did not end"
baseline="$(terminal_settings)"
start_rhythmate -- --audio=none --rhythm="3+3+2"
check "a misread rhythm on a terminal: the program ends" wait_for_end 10
check_equal "a misread rhythm on a terminal: exit status" 2 "$(exit_status)"
check_equal "a misread rhythm on a terminal: the one line, between the shell's lines" \
  "shell before the program|rhythmate: --rhythm: '3+3+2' reads as one beat of 3; separate beats with blanks|RHYTHMATE-ENDED" \
  "$(screen_text | grep -v '^$' | paste -sd '|')"
check_equal "a misread rhythm on a terminal: the screen was never taken" 0 "$(pane_flag alternate_on)"
check_equal "a misread rhythm on a terminal: stty -a as before" "$baseline" "$(terminal_settings)"
check_equal "a misread rhythm on a terminal: keypad in local mode" 0 "$(pane_flag keypad_flag)"

finish
