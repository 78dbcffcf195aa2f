#!/usr/bin/env bash
# The click voices end to end: a track in the beep or the woodblock voice clicks on the very
# moments the speaker's track clicks, peaking at -1 dBFS at full volume; --click=speaker is
# the speaker's track byte for byte; a live wav: recording in a voice holds the samples of
# its render, and through PulseAudio the clicks keep the bar and none is cut; a voice that does
# not exist is refused before anything is written.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

use_track_files
# The click onsets of a track, one line each in seconds.
onsets_of() { python3 "$(dirname "$0")/onsets.py" raw <(tail -c +45 "$1") --rate 48000; }
# The loudest sample of a track in dBFS, to a hundredth.
peak_of() {
  python3 -c '
import array, math, sys, wave
w = wave.open(sys.argv[1])
samples = array.array("h", w.readframes(w.getnframes()))
print(f"{20 * math.log10(max(abs(s) for s in samples) / 32767):.2f}")' "$1"
}

# Accents, plain beats of one sixteenth, and a beat with a further whole rest.
bar="-4 4 6 -2 1 1 33"

echo "the speaker's own voice"
render --render="$tracks/speaker.wav" --rhythm="$bar" --tempo=200 --bars=8
check_equal "no --click: exit status" 0 "$status"
render --render="$tracks/named.wav" --click=speaker --rhythm="$bar" --tempo=200 --bars=8
check_equal "--click=speaker: exit status" 0 "$status"
check "--click=speaker: the same bytes as without it" cmp -s "$tracks/speaker.wav" "$tracks/named.wav"
speaker_onsets="$(onsets_of "$tracks/speaker.wav")"
check_equal "the speaker's track: a click for each of 7 beats in 8 bars" 56 \
  "$(grep -c . <<<"$speaker_onsets")"

for voice in beep wood; do
  echo "--click=$voice"
  render --render="$tracks/$voice.wav" --click="$voice" --rhythm="$bar" --tempo=200 --bars=8
  check_equal "exit status" 0 "$status"
  check_equal "nothing on stderr" "" "$(cat "$err")"
  check_equal "as many frames as the speaker's track" \
    "$(stat -c %s "$tracks/speaker.wav")" "$(stat -c %s "$tracks/$voice.wav")"
  check_equal "every click where the speaker's track clicks" "$speaker_onsets" \
    "$(onsets_of "$tracks/$voice.wav")"
  check_equal "the peak at full volume (dBFS)" "-1.00" "$(peak_of "$tracks/$voice.wav")"
  render --render="$tracks/$voice-half.wav" --click="$voice" --volume=50 --rhythm="$bar" \
    --tempo=200 --bars=8
  check_equal "the peak at --volume=50 (dBFS)" "-7.02" "$(peak_of "$tracks/$voice-half.wav")"
done

echo "a live recording in the woodblock voice"
live="$E2E_WORK/live.wav"
start_rhythmate -- --audio=wav:"$live" --click=wood --rhythm="-4 4 6" --tempo=150 \
  --accents=yes --start
if wait_until 20 bar_number_at_least 5; then
  quit_program
  check "the live program ends" wait_for_end 10
  render --render="$tracks/same.wav" --click=wood --rhythm="-4 4 6" --tempo=150 --accents=yes \
    --bars=3
  check_equal "the render's exit status" 0 "$status"
  if python3 "$(dirname "$0")/wav_compare.py" "$tracks/same.wav" "$live"; then
    pass "three rendered bars equal the live recording from its first click"
  else
    fail "three rendered bars equal the live recording from its first click"
  fi
else
  fail "the live run did not reach bar 5 (bar '$(bar_number)')"
fi

echo "through PulseAudio in the woodblock voice"
trace="$E2E_WORK/pulse.trace"
for _ in once; do
  record_test_sink "$E2E_WORK/monitor.raw" || break
  start_rhythmate -- --audio=pulse --click=wood --trace="$trace" --rhythm="-4 4 6" --tempo=120 \
    --accents=yes --start
  if ! wait_until 20 bar_number_at_least 5; then
    fail "the run did not reach bar 5 (bar '$(bar_number)')"
    break
  fi
  quit_program
  check "the program ends" wait_for_end 10
  recorded="$(stat -c %s "$recording")"
  check "the recording goes on past the end" wait_until 5 recording_grown "$recorded"
  stop_recording
  check_equal "no click cut for coming too late" 0 "$(grep -c $'\tclick-cut\t' "$trace")"
  # Beats of 4, 4 and 6 sixteenths at 120: 0.5, 0.5 and 0.75 s apart, from beat 1 on.
  if python3 "$(dirname "$0")/onsets.py" raw "$recording" --rate "$rate" | python3 -c '
import sys
onsets = [float(line) for line in sys.stdin]
gaps = [b - a for a, b in zip(onsets, onsets[1:])]
expected = [(0.5, 0.5, 0.75)[i % 3] for i in range(len(gaps))]
bad = [(i, round(g, 4)) for i, (g, e) in enumerate(zip(gaps, expected)) if abs(g - e) > 0.003]
print(f"  {len(onsets)} clicks recorded; off the bar: {bad}")
sys.exit(len(onsets) < 12 or bool(bad))'; then
    pass "the recorded clicks keep the bar"
  else
    fail "the recorded clicks keep the bar"
  fi
  # The woodblock's level, not the speaker's -10.4 dBFS, reaches the sink.
  check "the recorded peak near -1 dBFS" python3 -c '
import array, math, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[: len(data) // 2 * 2])
peak = 20 * math.log10(max(map(abs, samples)) / 32767)
print(f"  peak {peak:.2f} dBFS")
sys.exit(not -2 < peak < -0.5)' "$recording"
done
stop_recording

echo "a voice that does not exist"
rm -f "$tracks/bad.wav"
while IFS='|' read -r argument line; do
  render $argument --render="$tracks/bad.wav" --rhythm=4 --bars=1
  check_equal "$argument: exit status" 2 "$status"
  check_equal "$argument: stderr" "$line|Try 'rhythmate --help' for more information." \
    "$(paste -sd '|' "$err")"
  check "$argument: no file written" test ! -e "$tracks/bad.wav"
done <<'CASES'
--click=drum|rhythmate: bad value for --click: 'drum'
--click=|rhythmate: bad value for --click: ''
--click=Wood|rhythmate: bad value for --click: 'Wood'
--click=wood --click=beep|rhythmate: --click given twice
CASES

finish
