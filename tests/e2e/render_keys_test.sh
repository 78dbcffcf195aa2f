#!/usr/bin/env bash
# A key pressed during a live run and the same key given to --render at that bar make the
# same track: "5>" typed while a bar of one crotchet plays at 60 (an accelerando of 5 per
# beat from then on), recorded with the value of --audio as the next argument, equals sample
# by sample from its first click the render of that many bars with --at=BAR:5> for exactly
# one bar BAR, the one in which the live keys took effect.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

live="$E2E_WORK/live.wav"
tracks="$E2E_WORK/tracks"
mkdir -p "$tracks"
bars=8

for _ in once; do
  start_rhythmate -- --audio wav:"$live" --rhythm=4 --tempo=60 --accents=no --start
  if ! wait_until 20 bar_number_at_least 3; then
    fail "the live run did not reach bar 3 (bar '$(bar_number)')"
    break
  fi
  send_text "5>"
  # The tempo rises by 5 per beat, so the bars shorten; bar 10 leaves 8 whole bars behind.
  if ! wait_until 20 bar_number_at_least $((bars + 2)); then
    fail "the live run did not reach bar $((bars + 2)) (bar '$(bar_number)')"
    break
  fi
  quit_program
  check "the live program ends" wait_for_end 10
  check_equal "the live program's exit status" 0 "$(exit_status)"
  check "the value of --audio given as the next argument wrote the file" test -s "$live"

  matching=""
  for bar in $(seq 2 "$bars"); do
    "$RHYTHMATE_BIN" --render="$tracks/at$bar.wav" --rhythm=4 --tempo=60 --accents=no \
      --bars="$bars" --at="$bar:5>" </dev/null >/dev/null 2>"$E2E_WORK/err" ||
      fail "the render with --at=$bar:5> failed: $(cat "$E2E_WORK/err")"
    if python3 "$(dirname "$0")/wav_compare.py" "$tracks/at$bar.wav" "$live" >/dev/null 2>&1; then
      matching+="$bar "
    fi
  done
  check_equal "the renders that equal the live recording (one bar)" 1 "$(wc -w <<<"$matching")"
  echo "  (the live keys acted as --at=${matching% }:5>)"
done

finish
