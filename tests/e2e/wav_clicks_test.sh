#!/usr/bin/env bash
# What the speaker plays, written by --audio=wav:PATH while the real program runs a bar of
# short and long beats with accents: every click begins at its exact sample frame (the first
# click being the origin), accented beats sound their four high notes, plain beats one low.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

wav="$E2E_WORK/clicks.wav"
bar="-4 4 6"
tempo=120

for _ in once; do
  start_rhythmate -- --audio=wav:"$wav"
  answer_dialog "$bar" "$tempo" y || break
  send_keys Space
  # Three whole bars are in the file once bar 4 has begun.
  if ! wait_until 15 bar_number_at_least 4; then
    fail "the run did not reach bar 4 (bar '$(bar_number)')"
    break
  fi
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
  if [[ ! -s "$wav" ]]; then
    fail "no WAV file at $wav"
    break
  fi
  if python3 "$(dirname "$0")/clicks.py" wav "$wav" --bar "$bar" --tempo "$tempo" \
    --accents yes --min-bars 3; then
    pass "the clicks of the bar in the WAV file"
  else
    fail "the clicks of the bar in the WAV file"
  fi
done

finish
