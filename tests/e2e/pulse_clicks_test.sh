#!/usr/bin/env bash
# Through a real sound server: a private PulseAudio server with a null sink, the program
# with --audio=auto, the sink's monitor recorded with parec. The clicks arrive at the bar's
# intervals, and the terminal shows nothing but the program's own screen, during the run
# and after it.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

bar="-4 4 6"
tempo=120

# Every row of the pane blank outside the 40 columns of the layout.
only_the_layout() {
  screen_text | perl -CS -ne 'chomp; my $l = $_ . (" " x 80);
    exit 1 if substr($l, 0, 20) =~ /\S/ || substr($l, 60) =~ /\S/'
}
no_library_chatter() {
  ! screen_text | grep -Eqi 'alsa|jack|rtapi|rtaudio|pulse|pcm|cannot|error|warning'
}

for _ in once; do
  record_test_sink "$E2E_WORK/monitor.raw" || break

  start_rhythmate -- --audio=auto
  answer_dialog "$bar" "$tempo" y || break
  check "no notice about silence" bash -c '! grep -qF "playing silently" <<<"$1"' _ "$(screen_text)"
  send_keys Space
  if ! wait_until 15 bar_number_at_least 4; then
    fail "the run did not reach bar 4 (bar '$(bar_number)')"
    break
  fi
  check "during the run: nothing outside the program's 40 columns" only_the_layout
  check "during the run: no sound library lines" no_library_chatter
  streams="$(pulse_ctl list sink-inputs 2>/dev/null)"
  check "the program plays into the server" grep -q 'RHYTHMATE' <<<"$streams"
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
  check_equal "after the end: only the shell's own lines" \
    "shell before the program|RHYTHMATE-ENDED" "$(screen_text | grep -v '^$' | paste -sd '|')"
  # The monitor is recorded up to the end once parec writes again after it.
  recorded="$(stat -c %s "$recording")"
  check "the recording goes on past the end" wait_until 5 recording_grown "$recorded"
  stop_recording
  if python3 "$(dirname "$0")/clicks.py" raw "$recording" --rate "$rate" --bar "$bar" \
    --tempo "$tempo" --accents yes --min-bars 3 --tolerance-ms 3; then
    pass "the recorded clicks keep the bar"
  else
    fail "the recorded clicks keep the bar"
  fi
done
stop_recording

finish
