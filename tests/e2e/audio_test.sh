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
program_stream_open() {
  pulse_ctl list sink-inputs 2>/dev/null | grep -q 'application.name = "RHYTHMATE"\|media.name = "RHYTHMATE"'
}
no_stream_open() { [[ -z "$(pulse_ctl list short sink-inputs 2>/dev/null)" ]]; }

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
# The stream in the server shows that the sound is chosen; only then can the screen be
# trusted to carry no notice about silence.
check "the program plays a stream into the server" wait_until 10 program_stream_open
check "no notice about silence" bash -c '! grep -qF "playing silently" <<<"$1"' _ "$(screen_text)"
kill -s TERM "$(program_pid)"
check "the program ends" wait_for_end 10
check "its stream is gone" wait_until 5 no_stream_open

finish
