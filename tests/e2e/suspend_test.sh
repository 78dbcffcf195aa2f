#!/usr/bin/env bash
# Job control: the program as a job of an interactive shell. SIGTSTP gives the shell its
# terminal (normal screen, cursor, cooked mode); fg brings the whole screen back. SIGSTOP
# cannot be caught: after fg the program sets its modes again and redraws everything, so
# the shell's lines do not stay in the layout. In raw mode Ctrl+Z arrives as a byte: the
# program stops its job with it as the terminal's own suspend character would, at the
# questions and on the Main page, and never takes it for a key.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# An interactive bash in a fresh pane, the program started from its prompt (with the
# options given, --audio=none by default).
start_job() {
  local options="${*:---audio=none}"
  e2e_tmux kill-server >/dev/null 2>&1 || true
  E2E_RUN=$((E2E_RUN + 1))
  E2E_SOCKET="rhythmate-e2e-$$-$E2E_RUN"
  rm -f "$E2E_WORK/status"
  e2e_tmux new-session -d -s e2e -x 80 -y 25 \
    env -i PATH="$PATH" HOME="$E2E_WORK" TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="${E2E_XDG_RUNTIME_DIR:-$E2E_WORK/no-runtime-dir}" \
    PS1='job-shell$ ' bash --noprofile --norc -i
  e2e_tmux set-option -t e2e status off >/dev/null
  wait_for_text 'job-shell$' 5 || fail "the interactive shell did not start"
  send_text "$(printf '%q ' "$RHYTHMATE_BIN") $options"
  send_keys Enter
  wait_for_text "Select video type" 10
}

job_pid() { pgrep -P "$(pane_flag pane_pid)" -f "^$RHYTHMATE_BIN" | head -n 1; }
# fg, recording the job's status once it has ended.
continue_job() {
  send_text "fg; echo \$? > $(printf %q "$E2E_WORK/status")"
  send_keys Enter
}
# The seconds between the beat steps of the trace.
beat_gaps() {
  awk -F'\t' '$2 == "beat-step" { if (last != "") printf "%.3f\n", ($1 - last) / 1e6; last = $1 }' "$1"
}
job_group() { ps -o pgid= -p "$1" | tr -d ' '; }
job_stopped() { [[ "$(ps -o stat= -p "$1" 2>/dev/null)" == T* ]]; }

# stop_job HOW PID: SIGTSTP to the job's process group (as from outside), or Ctrl+Z typed.
stop_job() {
  case "$1" in
    signal) kill -s TSTP -- "-$(job_group "$2")" ;;
    ctrl-z) send_keys C-z ;;
  esac
}

# expect_stopped WHAT PID: the job stopped and the shell has its terminal as it left it.
expect_stopped() {
  local what="$1" pid="$2"
  check "$what: the job stops" wait_until 5 job_stopped "$pid"
  check "$what: the shell takes over" wait_for_text "Stopped" 5
  check_equal "$what: normal screen while stopped" 0 "$(pane_flag alternate_on)"
  check_equal "$what: cursor shown while stopped" 1 "$(pane_flag cursor_flag)"
  check_equal "$what: keypad local while stopped" 0 "$(pane_flag keypad_flag)"
}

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
stop_job signal "$pid"
expect_stopped "SIGTSTP" "$pid"
continue_job
expect_resumed "SIGTSTP"

echo "Ctrl+Z at the video-type question, then fg"
start_job
pid="$(job_pid)"
stop_job ctrl-z "$pid"
expect_stopped "Ctrl+Z" "$pid"
continue_job
expect_resumed "Ctrl+Z"

echo "Ctrl+Z in the middle of the rhythm line, then fg"
start_job
pid="$(job_pid)"
send_keys c
wait_for_text "Enter rhythm:" 5 || fail "line: the rhythm question did not appear"
send_text "4 4"
wait_for_text "Enter rhythm:4 4" 5 || fail "line: the typed beats did not appear"
stop_job ctrl-z "$pid"
expect_stopped "line" "$pid"
continue_job
check "line: the question is back with what was typed" wait_for_text "Enter rhythm:4 4" 5
check "line: no shell line left in the layout" \
  bash -c '! grep -qE "job-shell|Stopped|fg" <<<"$1"' _ "$(screen_text)"
# Ctrl+Z put nothing into the line: the rhythm typed on is taken as it reads.
send_text " 6"
send_keys Enter
check "line: '4 4 6' is taken as the rhythm" wait_for_text "Enter tempo" 5
check "line: no interval refused" bash -c '! grep -qiE "illegal|false" <<<"$1"' _ "$(screen_text)"
send_keys C-c
check "line: Ctrl+C then ends the job" wait_until 5 test -s "$E2E_WORK/status"
check_equal "line: exit status" 130 "$(cat "$E2E_WORK/status" 2>/dev/null)"

echo "SIGSTOP from outside, then fg"
start_job
pid="$(job_pid)"
kill -s STOP -- "-$(job_group "$pid")"
check "SIGSTOP: the job stops" wait_until 5 job_stopped "$pid"
sleep 0.5
continue_job
expect_resumed "SIGSTOP"

# heard_across_the_stop RECORDING RATE TRACE: the clicks heard through the server keep the
# beat's grid on both sides of the stop, and the stop they leave out is the one the
# program's beats leave out. (A stop inside an accented beat leaves the rest of its figure
# to sound first after it: that onset is no beat.)
heard_across_the_stop() {
  python3 "$(dirname "$0")/onsets.py" raw "$1" --rate "$2" >"$E2E_WORK/heard.txt"
  traced="$(beat_gaps "$3" | awk '$1 > 2.9')"
  awk -v traced="$traced" '
    function refuse(why) { printf "%s", why; failed = 1; exit 1 }
    { t[NR] = $1 }
    END {
      if (failed) exit 1
      for (i = 2; i <= NR; i++) if (t[i] - t[i - 1] > 2.9) {
        if (stop) refuse("more than one long gap heard")
        stop = i
      }
      if (!stop || traced == "") refuse("no gap for the stop heard among " NR " clicks")
      after = stop
      if (after < NR && t[after + 1] - t[after] < 0.45) after++
      if (NR - after < 4) refuse("only " NR - after " clicks heard after the stop")
      for (i = 2; i <= NR; i++) {
        if (i == stop || i == stop + 1 && after > stop) continue
        gap = t[i] - t[i - 1]
        if (gap < 0.497 || gap > 0.503) refuse(sprintf("an interval of %.4f s heard", gap))
      }
      heard = t[after] - t[stop - 1]
      printf "heard stop gap %.3f s, beats %.3f s", heard, traced
      exit (heard - traced > 0.005 || traced - heard > 0.005)
    }' "$E2E_WORK/heard.txt"
}

# run_stopped_and_continued AUDIO HOW: a run on the Main page stopped (HOW as for stop_job)
# for 3 s and continued.
run_stopped_and_continued() {
  local audio="$1" how="$2" trace="$E2E_WORK/trace-$1-$2" recording="$E2E_WORK/monitor-$1.raw"
  local recorder=""
  echo "$how during a run with --audio=$audio, then fg"
  if [[ "$audio" != none ]]; then
    rate="$(pulse_ctl list short sinks | awk '$2 == "test"' | grep -o '[0-9]*Hz' | tr -d Hz)"
    rate="${rate:-44100}"
    XDG_RUNTIME_DIR="$E2E_XDG_RUNTIME_DIR" HOME="$E2E_WORK" parec -d test.monitor --raw \
      --format=s16le --rate="$rate" --channels=1 --latency-msec=20 >"$recording" \
      2>"$E2E_WORK/parec.log" &
    recorder=$!
  fi
  start_job --audio="$audio" --trace="$trace"
  send_keys c
  wait_for_text "Enter rhythm:" 5
  send_keys Enter
  wait_for_text "Enter tempo" 5
  send_keys Enter
  wait_for_text "Accent on" 5
  send_keys y
  wait_for_text "═STATUS═" 5 || fail "$audio: the Main page did not appear"
  # The private server's null sink, idle until now, first plays a new stream when it wakes
  # (up to 2 s after the program opened it): a run started before would begin that late.
  [[ "$audio" == none ]] || sleep 2.5
  send_keys Space
  check "$audio: the bar count reaches 3" wait_until 15 bar_number_at_least 3
  pid="$(job_pid)"
  stop_job "$how" "$pid"
  check "$audio: the job stops" wait_until 5 job_stopped "$pid"
  sleep 3
  continue_job
  check "$audio: the Main page is back" wait_for_text "═STATUS═" 5
  check "$audio: the stop was no key" bash -c '! grep -qF "False key" <<<"$1"' _ "$(screen_text)"
  bars="$(bar_number)"
  check "$audio: the bars go on" wait_until 10 bar_number_at_least $((bars + 2))
  gaps="$(beat_gaps "$trace")"
  check "$audio: one gap for the stop (${gaps//$'\n'/ })" \
    bash -c '[[ "$(awk "\$1 > 2.9" <<<"$1" | wc -l)" == 1 ]]' _ "$gaps"
  check "$audio: no burst of missed beats after it (every gap at least 0.4 s)" \
    awk '$1 < 0.4 { bad = 1 } END { exit bad }' <<<"$gaps"
  check "$audio: the statistics stay on" bash -c '! grep -qF "too slow" <<<"$1"' _ "$(screen_text)"
  check "$audio: the tempo measured is 120" wait_for_text "-Actual : 120" 5
  check "$audio: the average leaves the stop out ($(layout_text 20 23 18))" \
    bash -c 'grep -qE -- "-Average: +1(19\.[5-9]|20\.[0-4])" <<<"$1"' _ "$(layout_text 20 23 18)"
  quit_program
  check "$audio: the job ends" wait_until 5 test -s "$E2E_WORK/status"
  check_equal "$audio: exit status" 0 "$(cat "$E2E_WORK/status" 2>/dev/null)"
  if [[ -n "$recorder" ]]; then
    kill "$recorder" 2>/dev/null
    wait "$recorder" 2>/dev/null
    local heard
    heard="$(heard_across_the_stop "$recording" "$rate" "$trace")"
    check "$audio: the sound goes on through the server, on the beat's grid ($heard)" test $? -eq 0
  fi
}

run_stopped_and_continued none signal
run_stopped_and_continued none ctrl-z
# The sound device of a private sound server: it must not catch up the stopped time either.
if start_pulse; then
  run_stopped_and_continued auto signal
else
  echo "  skipped: no PulseAudio server could be started"
fi

finish
