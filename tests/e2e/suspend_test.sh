#!/usr/bin/env bash
# Job control: the program as a job of an interactive shell. SIGTSTP gives the shell its
# terminal (normal screen, cursor, cooked mode); fg brings the whole screen back. SIGSTOP
# cannot be caught: after fg the program sets its modes again and redraws everything, so
# the shell's lines do not stay in the layout. (In raw mode Ctrl+Z is a key, not a signal:
# the stops are sent to the job's process group as a shell's Ctrl+Z would.)
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# An interactive bash in a fresh pane, the program started from its prompt.
start_job() {
  e2e_tmux kill-server >/dev/null 2>&1 || true
  E2E_RUN=$((E2E_RUN + 1))
  E2E_SOCKET="rhythmate-e2e-$$-$E2E_RUN"
  rm -f "$E2E_WORK/status"
  e2e_tmux new-session -d -s e2e -x 80 -y 25 \
    env -i PATH="$PATH" HOME="$E2E_WORK" TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    PS1='job-shell$ ' bash --noprofile --norc -i
  e2e_tmux set-option -t e2e status off >/dev/null
  wait_for_text 'job-shell$' 5 || fail "the interactive shell did not start"
  # The job: a shell that records the program's status once it has really ended.
  send_text "bash -c '\"\$0\" --audio=none; echo \$? > \"\$1\"' $(printf '%q ' "$RHYTHMATE_BIN" "$E2E_WORK/status")"
  send_keys Enter
  wait_for_text "Select video type" 10
}

job_pid() { pgrep -f "^$RHYTHMATE_BIN --audio=none" | head -n 1; }
job_group() { ps -o pgid= -p "$1" | tr -d ' '; }
job_stopped() { [[ "$(ps -o stat= -p "$1" 2>/dev/null)" == T* ]]; }

expect_resumed() {
  local what="$1"
  check "$what: the question is drawn again" wait_for_text "Select video type" 5
  check_equal "$what: on the alternate screen again" 1 "$(pane_flag alternate_on)"
  check_equal "$what: keypad in application mode again" 1 "$(pane_flag keypad_flag)"
  sleep 0.3
  check "$what: no shell line left in the layout" \
    bash -c '! grep -qE "job-shell|Stopped|fg" <<<"$1"' _ "$(screen_text)"
  check_equal "$what: the start page's title in place" "Real-Time Multi-Media Metronome" \
    "$(layout_text 4 5 31)"
  # The keys still arrive raw: c answers the question without an echo or an Enter.
  send_keys c
  check "$what: keys act at once" wait_for_text "Enter rhythm:" 5
  send_keys C-c
  check "$what: Ctrl+C then ends the job" wait_until 5 test -s "$E2E_WORK/status"
  check_equal "$what: exit status" 130 "$(cat "$E2E_WORK/status" 2>/dev/null)"
}

echo "SIGTSTP, then fg"
start_job
pid="$(job_pid)"
kill -s TSTP -- "-$(job_group "$pid")"
check "SIGTSTP: the job stops" wait_until 5 job_stopped "$pid"
check "SIGTSTP: the shell takes over" wait_for_text "Stopped" 5
check_equal "SIGTSTP: normal screen while stopped" 0 "$(pane_flag alternate_on)"
check_equal "SIGTSTP: cursor shown while stopped" 1 "$(pane_flag cursor_flag)"
check_equal "SIGTSTP: keypad local while stopped" 0 "$(pane_flag keypad_flag)"
send_text "fg"
send_keys Enter
expect_resumed "SIGTSTP"

echo "SIGSTOP from outside, then fg"
start_job
pid="$(job_pid)"
kill -s STOP -- "-$(job_group "$pid")"
check "SIGSTOP: the job stops" wait_until 5 job_stopped "$pid"
sleep 0.5
send_text "fg"
send_keys Enter
expect_resumed "SIGSTOP"

finish
