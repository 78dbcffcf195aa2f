#!/usr/bin/env bash
# Sound with --audio=auto: a PulseAudio server is found and played to; without any sound
# device the program says so once on its screen and runs on silently; no line of the sound
# libraries ever reaches the terminal.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# True when the screen shows nothing the sound libraries print when they find no device
# ("ALSA lib ...", "RtApiPulse::...", JACK's "Cannot connect to server ...").
no_library_chatter() { ! screen_text | grep -Eqi 'alsa|jack|rtapi|rtaudio|pcm|cannot connect'; }

echo "no sound device"
start_rhythmate -- --audio=auto
check "the question appears" wait_for_text "Select video type" 10
check "the notice says the program plays silently" wait_for_text "playing silently" 5
check "no sound library diagnostics on the screen" no_library_chatter
kill -s TERM "$(program_pid)"
check "the program ends" wait_for_end 10
check "no sound library diagnostics after the end either" no_library_chatter

echo "a PulseAudio server with a null sink"
if ! start_pulse; then
  fail "the PulseAudio server did not start (see $E2E_WORK/pulse.log)"
  finish
fi
start_rhythmate -- --audio=auto
check "the question appears" wait_for_text "Select video type" 10
sleep 1
check "no notice about silence" bash -c '! grep -qF "playing silently" <<<"$1"' _ "$(screen_text)"
streams="$(pulse_ctl list sink-inputs 2>/dev/null)"
check "the program plays a stream into the server" grep -q 'application.name = "RHYTHMATE"\|media.name = "RHYTHMATE"' <<<"$streams"
kill -s TERM "$(program_pid)"
check "the program ends" wait_for_end 10
sleep 0.5
check_equal "its stream is gone" "" "$(pulse_ctl list short sink-inputs 2>/dev/null)"

finish
