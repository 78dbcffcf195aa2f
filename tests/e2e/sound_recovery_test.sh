#!/usr/bin/env bash
# A sound server that stops (SIGSTOP, then SIGCONT) or is killed and started again while the
# beat plays: the program says once that it plays silently, keeps the beat on the same grid
# (the trace's beat steps keep their spacing), says once that the sound is back, and the
# clicks are heard again from the server, one per beat.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

tempo=120
beat=0.5  # seconds between beats of "4 4 4 4" at 120
trace="${KEEP_TRACE:-$E2E_WORK/trace.txt}"
parec_pid=""

start_recording() {
  XDG_RUNTIME_DIR="$E2E_XDG_RUNTIME_DIR" HOME="$E2E_WORK" parec -d test.monitor --raw \
    --format=s16le --rate=44100 --channels=1 --latency-msec=20 >"$1" 2>/dev/null &
  parec_pid=$!
}

# intervals_within FILE LOW HIGH: every difference between successive times lies in [LOW, HIGH].
intervals_within() {
  python3 -c '
import sys
times = [float(l) for l in open(sys.argv[1]) if l.strip()]
low, high = float(sys.argv[2]), float(sys.argv[3])
bad = [(i, b - a) for i, (a, b) in enumerate(zip(times, times[1:])) if not low <= b - a <= high]
for i, d in bad[:5]:
    print(f"    interval {i}: {d * 1000:.1f} ms", file=sys.stderr)
sys.exit(1 if bad or len(times) < 2 else 0)' "$@"
}
count_of() { grep -c . "$1"; }

for _ in once; do
  if ! start_pulse; then
    fail "the PulseAudio server did not start"
    break
  fi
  start_recording "$E2E_WORK/before.raw"
  start_rhythmate -- --audio=auto --trace="$trace"
  answer_dialog "4 4 4 4" "$tempo" n || break
  check "the start names the sound" wait_for_text "Sound: PulseAudio, Null Output" 5
  # A null sink that had no stream sleeps up to 2 s before it plays a new one (a sound card
  # does not); the run starts once the program's stream plays.
  sleep 2.5
  send_keys Space
  wait_until 10 bar_number_at_least 2 || { fail "the run did not start"; break; }

  echo "the server stops for 3 s"
  kill -STOP "$E2E_PULSE_PID"
  check "the loss is said" wait_for_text "Sound device lost: playing silently" 3
  bar_at_stop="$(bar_number)"
  sleep 3
  check "the bars go on while the server is stopped" bar_number_at_least $((bar_at_stop + 1))
  kill -CONT "$E2E_PULSE_PID"
  check "the return is said" wait_for_text "Sound back: PulseAudio, Null Output" 10
  sleep 3
  stop_recording

  echo "the server is killed and started again"
  kill -KILL "$E2E_PULSE_PID"
  wait "$E2E_PULSE_PID" 2>/dev/null
  E2E_PULSE_PID=""
  check "the loss is said" wait_for_text "Sound device lost: playing silently" 3
  sleep 1
  start_pulse || { fail "the server did not start again"; break; }
  # Recording from before the program comes back: a monitor that joins a sink makes it
  # pause its streams for a moment, which would be the test's own fault.
  start_recording "$E2E_WORK/after.raw"
  check "the return is said" wait_for_text "Sound back: PulseAudio, Null Output" 10
  sleep 3
  stop_recording
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"

  python3 "$(dirname "$0")/onsets.py" trace "$trace" >"$E2E_WORK/steps.txt"
  check "the beat steps keep their spacing within 50 ms through both faults" \
    intervals_within "$E2E_WORK/steps.txt" "$(python3 -c "print($beat - 0.05)")" "$(python3 -c "print($beat + 0.05)")"
  check "the run went on through both faults" test "$(count_of "$E2E_WORK/steps.txt")" -ge 20

  python3 "$(dirname "$0")/onsets.py" raw "$E2E_WORK/before.raw" >"$E2E_WORK/heard-before.txt"
  python3 "$(dirname "$0")/onsets.py" raw "$E2E_WORK/after.raw" >"$E2E_WORK/heard-after.txt"
  check "clicks were heard before the stop" test "$(count_of "$E2E_WORK/heard-before.txt")" -ge 3
  check "clicks are heard from the restarted server, one per beat" \
    intervals_within "$E2E_WORK/heard-after.txt" "$(python3 -c "print($beat - 0.01)")" "$(python3 -c "print($beat + 0.01)")"
  check "and enough of them" test "$(count_of "$E2E_WORK/heard-after.txt")" -ge 4
done
stop_recording

finish
