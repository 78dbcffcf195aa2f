#!/usr/bin/env bash
# What is drawn is what is heard: through a private PulseAudio server with a null sink, from
# the program's trace alone, the screen that shows each beat (the first flush after its beat
# step) reaches the terminal after that beat's note started, never before; the first beat of
# the run too, which steps as it is queued, before its note begins.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

trace="$E2E_WORK/trace.tsv"

for _ in once; do
  if ! start_pulse; then
    fail "the PulseAudio server did not start: $(tail -n 3 "$E2E_WORK/pulse.log" | tr '\n' ' ')"
    break
  fi
  start_rhythmate -- --audio=auto --trace="$trace"
  answer_dialog "4 4 4 4" 120 y || break
  send_keys Space
  if ! wait_until 15 bar_number_at_least 3; then
    fail "the run did not reach bar 3 (bar '$(bar_number)')"
    break
  fi
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
  result="$(python3 - "$trace" <<'PY'
import sys

events = []
with open(sys.argv[1]) as f:
    for line in f:
        fields = line.rstrip("\n").split("\t")
        events.append((int(fields[0]), fields[1]))
beats = early = 0
for i, (at, name) in enumerate(events):
    if name != "beat-step":
        continue
    # The beat's note: the last note start logged before the step, or for a beat stepped as
    # it was queued, the first one after it.
    before = [t for t, n in events[:i] if n == "note-start"]
    first_of_run = beats == 0
    if first_of_run:
        after = [t for t, n in events[i + 1:] if n == "note-start"]
        note = after[0] if after else None
    else:
        note = before[-1] if before else None
    flush = next((t for t, n in events[i + 1:] if n == "screen-flush"), None)
    if note is None or flush is None:
        continue
    beats += 1
    if flush < note:
        early += 1
        print(f"beat {beats}: flushed {note - flush} us before its note started")
print(f"beats {beats} early {early}")
PY
)"
  printf '%s\n' "$result" | tail -n 5
  summary="$(printf '%s\n' "$result" | tail -n 1)"
  beats="$(awk '{print $2}' <<<"$summary")"
  check "beats were traced ($beats)" test "${beats:-0}" -ge 6
  check_equal "beats shown before they sounded" "0" "$(awk '{print $4}' <<<"$summary")"
done

finish
