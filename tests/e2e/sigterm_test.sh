#!/usr/bin/env bash
# The terminal is given back on every way out: termination signals end the program with
# 128 + the signal, crash signals kill it as before; either way the alternate screen is left,
# the cursor shown, the keypad back in local mode and the terminal settings sane.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# The shell's own settings, to compare with after the program.
expect_sane_settings() {
  local settings
  settings="$(terminal_settings)"
  for flag in icanon echo isig icrnl opost onlcr; do
    check "$1: '$flag' set again" grep -qw -- "$flag" <<<"$settings"
  done
  check_equal "$1: stty -a as before" "$baseline" "$settings"
}

# The shell's settings in the same pane after a run that ends at once.
start_rhythmate -- -V
wait_for_end 10 || fail "baseline run did not end"
baseline="$(terminal_settings)"

while read -r signal status; do
  echo "SIG$signal"
  start_rhythmate -- --audio=none
  if ! wait_for_text "Select video type" 10; then
    fail "SIG$signal: the video-type question did not appear"
    continue
  fi
  check_equal "SIG$signal: on the alternate screen while running" 1 "$(pane_flag alternate_on)"
  kill -s "$signal" "$(program_pid)"
  check "SIG$signal: the program ends" wait_for_end 10
  check_equal "SIG$signal: exit status" "$status" "$(exit_status)"
  check_equal "SIG$signal: alternate screen left" 0 "$(pane_flag alternate_on)"
  check_equal "SIG$signal: cursor shown" 1 "$(pane_flag cursor_flag)"
  check_equal "SIG$signal: keypad in local mode" 0 "$(pane_flag keypad_flag)"
  check "SIG$signal: the shell's screen is back" grep -qF "shell before the program" <<<"$(screen_text)"
  check "SIG$signal: the program's screen is gone" bash -c '! grep -qF "Select video type" <<<"$1"' _ "$(screen_text)"
  expect_sane_settings "SIG$signal"
done <<'CASES'
TERM 143
HUP 129
INT 130
SEGV 139
ABRT 134
QUIT 131
USR1 138
USR2 140
ALRM 142
VTALRM 154
PROF 155
XCPU 152
XFSZ 153
IO 157
PWR 158
TRAP 133
SYS 159
RTMIN+3 165
CASES

# The same during a run, with the sound running and the screen changing all the time.
while read -r signal status; do
  echo "SIG$signal during a run"
  start_rhythmate -- --audio=none
  answer_dialog "" "" y || continue
  send_keys Space
  if ! wait_until 10 bar_number_at_least 2; then
    fail "SIG$signal: the run did not start"
    continue
  fi
  kill -s "$signal" "$(program_pid)"
  check "SIG$signal during a run: the program ends" wait_for_end 10
  check_equal "SIG$signal during a run: exit status" "$status" "$(exit_status)"
  check_equal "SIG$signal during a run: alternate screen left" 0 "$(pane_flag alternate_on)"
  check_equal "SIG$signal during a run: cursor shown" 1 "$(pane_flag cursor_flag)"
  check_equal "SIG$signal during a run: keypad in local mode" 0 "$(pane_flag keypad_flag)"
  expect_sane_settings "SIG$signal during a run"
done <<'CASES'
QUIT 131
USR1 138
ALRM 142
TERM 143
CASES

echo "SIGPIPE is ignored"
start_rhythmate -- --audio=none
if wait_for_text "Select video type" 10; then
  kill -s PIPE "$(program_pid)"
  sleep 0.5
  check "SIGPIPE: the program runs on" bash -c '[[ ! -f "$1" ]]' _ "$E2E_WORK/status"
  send_keys c
  check "SIGPIPE: and still takes keys" wait_for_text "Enter rhythm:" 5
  send_keys C-c
  check "SIGPIPE: Ctrl+C then ends it" wait_for_end 5
  expect_sane_settings "SIGPIPE"
else
  fail "SIGPIPE: the video-type question did not appear"
fi

finish
