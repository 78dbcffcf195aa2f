#!/usr/bin/env bash
# A lone ESC is told from an escape sequence by a short timeout that the program sleeps out
# between passes: it never holds up the beat. "1 1 1 1" at tempo 255 (beats of 58.8 ms, the
# next beat handed over while the last 1/64 of the click sounds) is written by
# --audio=wav:PATH while ESC is pressed eight times; every click stays on its exact frame.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

wav="$E2E_WORK/escapes.wav"
bar="1 1 1 1"
tempo=255

for _ in once; do
  start_rhythmate -- --audio=wav:"$wav"
  answer_dialog "$bar" "$tempo" n || break
  send_keys Space
  if ! wait_until 10 bar_number_at_least 3; then
    fail "the run did not reach bar 3 (bar '$(bar_number)')"
    break
  fi
  # Each ESC alone, well apart: a key of its own every time (the second of a pair takes back
  # the quit prompt of the first).
  for _ in 1 2 3 4 5 6 7 8; do
    send_keys Escape
    sleep 0.3
  done
  wait_until 10 bar_number_at_least 20 || fail "the run did not go on to bar 20"
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
  # Only the onsets count here: a 1/64 note at 255 is too short to measure its pitch.
  report="$(python3 "$(dirname "$0")/clicks.py" wav "$wav" --bar "$bar" --tempo "$tempo" \
    --accents no --min-bars 15)"
  printf '%s\n' "$report" | grep -E 'clicks, at least|frame'
  check "at least 15 bars of clicks" grep -q "ok: .* clicks, at least" <<<"$report"
  check "every click on its frame through eight lone ESC keys" \
    grep -q "ok: every click at its exact frame" <<<"$report"
done

finish
