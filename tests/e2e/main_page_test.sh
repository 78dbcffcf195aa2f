#!/usr/bin/env bash
# The metronome on its Main page, on the real terminal: the rhythm entry's answers reach
# the page, SPACE starts the run, the bar count advances and the actual tempo appears, the
# cursor keys step the tempo, two taps of T set it, and ESC then Q ends the program with the
# terminal given back.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# The tempo fields of the Main page: the status column (21,16) and, during a run, the
# statistics box (18,33).
status_tempo() { layout_text 21 16 3; }
box_tempo() { layout_text 18 33 3; }
tempo_shown() { [[ "$(status_tempo)" == "$1" ]]; }
screen_matches() { screen_text | grep -Eq -- "$1"; }

start_rhythmate -- --audio=none
answer_dialog "-4 4 6" 100 y || finish

echo "after the rhythm entry"
check_equal "the time signature of -4 4 6" "14/16" "$(layout_text 15 33 5)"
check_equal "the tempo answer in the status column" "100" "$(status_tempo)"
check_equal "the accent switch on" "─On" "$(layout_text 15 16 3)"
check_equal "the run state is Pause" "─Pause" "$(layout_text 11 14 6)"

echo "SPACE starts the run"
send_keys Space
check "the run state becomes Run" wait_for_text "──Run" 5
check "the bar count reaches 2" wait_until 10 bar_number_at_least 2
first="$(bar_number)"
check "and advances" wait_until 10 bar_number_at_least $((first + 1))
check "the actual tempo appears" wait_until 10 screen_matches '-Actual : +[0-9]+\.[0-9]{2}'
check "the average tempo appears" bash -c 'grep -Eq -- "-Average: +[0-9]+\.[0-9]{2}" <<<"$1"' _ \
  "$(screen_text)"
check "the run timer runs" bash -c 'grep -Eq -- "-Timer  : +[0-9]" <<<"$1"' _ "$(screen_text)"

echo "the cursor keys step the tempo"
# Each key waits for its own result, so the keyboard guard never folds two into one.
while read -r key expected; do
  send_keys "$key"
  if wait_until 5 tempo_shown "$expected"; then
    pass "$key: the status column shows $expected"
  else
    fail "$key: the status column shows '$(status_tempo)', expected $expected"
  fi
  check_equal "$key: the statistics box shows it too" "$expected" "$(box_tempo)"
done <<'KEYS'
Up 110
Right 111
Down 101
Left 100
KEYS

echo "T and t tap the tempo"
# Sent together they arrive moments apart, as two keys (not folded: they differ): the
# fastest taps there are, clamped to the top tempo.
send_keys T t
check "two quick taps set the top tempo" wait_until 5 tempo_shown 255
check_equal "the statistics box shows it too" 255 "$(box_tempo)"
check_equal "still running" "──Run" "$(layout_text 11 14 5)"

echo "ESC then Q quits"
quit_program
check "the program ends" wait_for_end 10
check_equal "exit status" 0 "$(exit_status)"
check_equal "alternate screen left" 0 "$(pane_flag alternate_on)"
check_equal "cursor shown" 1 "$(pane_flag cursor_flag)"
check_equal "keypad in local mode" 0 "$(pane_flag keypad_flag)"
check "the shell's screen is back" grep -qF "shell before the program" <<<"$(screen_text)"
check "the shell goes on after the program" grep -qF "RHYTHMATE-ENDED" <<<"$(screen_text)"
check "the program's screen is gone" bash -c '! grep -qF "STATUS" <<<"$1"' _ "$(screen_text)"
settings="$(terminal_settings)"
for flag in icanon echo isig icrnl opost onlcr; do
  check "'$flag' set again" grep -qw -- "$flag" <<<"$settings"
done
# The pane is an ordinary terminal again: text typed now is echoed by the tty.
send_text "typed after the end"
check "typing echoes on the pane again" wait_for_text "typed after the end" 5

finish
