#!/usr/bin/env bash
# Ctrl+C is the way out before the Main page: at each start-up question and on the notice of
# a terminal too small, the program ends at once with status 130 and the terminal as the
# shell had it (the whole `stty -a` compared).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# BASELINE: the shell's settings in a pane of that size, after a run that ends at once.
baseline_settings() {
  start_rhythmate --size "$1" -- -V
  wait_for_end 10 || fail "baseline run in $1 did not end"
  BASELINE="$(terminal_settings)"
}

expect_left_cleanly() {
  local what="$1" baseline="$2"
  check "$what: the program ends" wait_for_end 5
  check_equal "$what: exit status" 130 "$(exit_status)"
  check_equal "$what: stty -a as before" "$baseline" "$(terminal_settings)"
  check_equal "$what: alternate screen left" 0 "$(pane_flag alternate_on)"
  check_equal "$what: cursor shown" 1 "$(pane_flag cursor_flag)"
  check_equal "$what: keypad in local mode" 0 "$(pane_flag keypad_flag)"
}

baseline_settings 80x25
baseline="$BASELINE"

# question<TAB>prompt that shows it<TAB>keys typed before Ctrl+C (tmux key names)
while IFS=$'\t' read -r question prompt keys; do
  echo "Ctrl+C at the $question question"
  start_rhythmate -- --audio=none
  wait_for_text "Select video type" 10 || { fail "$question: no video-type question"; continue; }
  for key in $keys; do send_keys "$key"; sleep 0.2; done
  if ! wait_for_text "$prompt" 5; then
    fail "$question: the question '$prompt' did not appear"
    continue
  fi
  send_keys C-c
  expect_left_cleanly "$question" "$baseline"
done <<'CASES'
video-type	Select video type	
rhythm	Enter rhythm:	c
tempo	Enter tempo	c 4 Space 4 Enter
accent	Accent on (first) beat(s)?	c Enter 9 0 Enter
CASES

echo "80x24 shows the size notice, 80x25 the screen"
start_rhythmate --size 80x25 -- --audio=none
check "80x25: the question appears" wait_for_text "Select video type" 10
check "80x25: no size notice" bash -c '! grep -qF "needs a terminal" <<<"$1"' _ "$(screen_text)"
send_keys C-c
check "80x25: Ctrl+C ends" wait_for_end 5

baseline_settings 80x24
baseline24="$BASELINE"
start_rhythmate --size 80x24 -- --audio=none
check "80x24: the size notice appears" wait_for_text "at least 40x25; this one is 80x24." 10
check "80x24: it says how to leave" wait_for_text "press Ctrl+C to quit" 2
send_keys C-c
expect_left_cleanly "size notice" "$baseline24"

echo "a narrow terminal breaks the notice between words"
start_rhythmate --size 20x10 -- --audio=none
check "20x10: the notice appears" wait_for_text "20x10." 10
notice="$(screen_text)"
check "20x10: 'Ctrl+C' is whole on its row" grep -qE '(^| )Ctrl\+C( |$)' <<<"$notice"
check "20x10: 'larger,' is whole on its row" grep -qE '(^| )larger,( |$)' <<<"$notice"
send_keys C-c
check "20x10: Ctrl+C ends" wait_for_end 5
check_equal "20x10: exit status" 130 "$(exit_status)"

finish
