#!/usr/bin/env bash
# Rendering a practice track with --render: no terminal and no sound device needed, the
# samples of a live --audio=wav: recording of the same answers, tracks at other rates and as
# FLAC (decoded by flac), progress only on a terminal, every bad value refused before a file
# is written, and a failed write or a killed render leaving no file.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

use_track_files
frames_of() { python3 -c 'import sys, wave; print(wave.open(sys.argv[1]).getnframes())' "$1"; }
rate_of() { python3 -c 'import sys, wave; print(wave.open(sys.argv[1]).getframerate())' "$1"; }
# decoded FLAC WAV: the FLAC file decoded by the reference decoder, which checks its frames
# and its MD5 signature on the way.
decoded() { flac --silent --decode --force --output-name="$2" "$1" 2>"$E2E_WORK/flac.err"; }
if ! command -v flac >/dev/null; then
  fail "flac is not installed (apt-get install flac)"
  finish
fi

echo "a track without a terminal"
started=$(date +%s%N)
render --render="$tracks/track.wav" --rhythm="-4 4 6" --tempo=90 --bars=64 --at=9:5\>
echo "  (64 bars rendered in $((($(date +%s%N) - started) / 1000000)) ms)"
check_equal "exit status" 0 "$status"
check_equal "nothing on stdout" "" "$(cat "$out")"
check_equal "nothing on stderr" "" "$(cat "$err")"
check "a WAV file of 48 kHz mono 16-bit" python3 -c '
import sys, wave
w = wave.open(sys.argv[1])
sys.exit((w.getframerate(), w.getnchannels(), w.getsampwidth()) != (48000, 1, 2))' "$tracks/track.wav"
check_equal "only the track in its directory" "track.wav" "$(ls -A "$tracks")"
render --render="$tracks/plain.wav" --rhythm="-4 4 6" --tempo=90 --bars=8
check_equal "8 bars: exit status" 0 "$status"
check_equal "8 bars of 14 sixteenths at 90" 896000 "$(frames_of "$tracks/plain.wav")"
check "8 bars: every click at its exact frame" python3 "$(dirname "$0")/clicks.py" wav \
  "$tracks/plain.wav" --bar "-4 4 6" --tempo 90 --accents yes --min-bars 8

echo "a track with a count-in"
render --render="$tracks/counted.wav" --rhythm="-4 4 6" --tempo=90 --bars=8 --count-in=2
check_equal "count-in: exit status" 0 "$status"
check_equal "count-in: 2 bars, then the 8 bars" 1120000 "$(frames_of "$tracks/counted.wav")"
check "count-in: the 8 bars after it are the plain track, sample for sample" python3 -c '
import sys, wave
counted, plain = wave.open(sys.argv[1]), wave.open(sys.argv[2])
counted.setpos(224000)
sys.exit(counted.readframes(896000) != plain.readframes(896000))' \
  "$tracks/counted.wav" "$tracks/plain.wav"
echo "tracks at other rates"
# 8 bars of 14 sixteenths at 90 last 56/3 s: a whole number of frames at each rate.
for rate in 22050 44100 96000 192000; do
  render --render="$tracks/rate.wav" --rhythm="-4 4 6" --tempo=90 --bars=8 --rate=$rate
  check_equal "$rate Hz: exit status" 0 "$status"
  check_equal "$rate Hz: the rate in the header" "$rate" "$(rate_of "$tracks/rate.wav")"
  check_equal "$rate Hz: 8 bars" $((rate * 56 / 3)) "$(frames_of "$tracks/rate.wav")"
  check "$rate Hz: every click at its exact frame" python3 "$(dirname "$0")/clicks.py" wav \
    "$tracks/rate.wav" --rate "$rate" --bar "-4 4 6" --tempo 90 --accents yes --min-bars 8
  rm -f "$tracks/rate.wav"
done

echo "a FLAC track"
rm -f "$tracks"/*
for rate in 48000 44100; do
  render --render="$tracks/same.wav" --rhythm="-4 4 6" --tempo=90 --bars=8 --at=3:5\> --rate=$rate
  render --render="$tracks/same.flac" --rhythm="-4 4 6" --tempo=90 --bars=8 --at=3:5\> --rate=$rate
  check_equal "FLAC at $rate Hz: exit status" 0 "$status"
  check_equal "FLAC at $rate Hz: nothing on stderr" "" "$(cat "$err")"
  check_equal "FLAC at $rate Hz: only the tracks in their directory" "same.flac same.wav" \
    "$(ls -A "$tracks" | tr '\n' ' ' | sed 's/ $//')"
  check_equal "FLAC at $rate Hz: it starts as FLAC" fLaC "$(head -c 4 "$tracks/same.flac")"
  if decoded "$tracks/same.flac" "$E2E_WORK/decoded.wav"; then
    pass "FLAC at $rate Hz: flac decodes it"
    check_equal "FLAC at $rate Hz: the rate" "$rate" "$(rate_of "$E2E_WORK/decoded.wav")"
    check "FLAC at $rate Hz: sample for sample the WAV track" \
      cmp -s <(tail -c +45 "$E2E_WORK/decoded.wav") <(tail -c +45 "$tracks/same.wav")
  else
    fail "FLAC at $rate Hz: flac decodes it ($(head -n 3 "$E2E_WORK/flac.err"))"
  fi
  rm -f "$tracks"/*
done

echo "the samples of a live recording"
live="$E2E_WORK/live.wav"
start_rhythmate -- --audio=wav:"$live" --rhythm="-4 4 6" --tempo=150 --accents=yes --start
if wait_until 20 bar_number_at_least 5; then
  quit_program
  check "the live program ends" wait_for_end 10
  render --render="$tracks/same.wav" --rhythm="-4 4 6" --tempo=150 --accents=yes --bars=3
  check_equal "the render's exit status" 0 "$status"
  if python3 "$(dirname "$0")/wav_compare.py" "$tracks/same.wav" "$live"; then
    pass "three rendered bars equal the live recording from its first click"
  else
    fail "three rendered bars equal the live recording from its first click"
  fi
else
  fail "the live run did not reach bar 5 (bar '$(bar_number)')"
fi
live="$E2E_WORK/live-counted.wav"
start_rhythmate -- --audio=wav:"$live" --rhythm="-4 4 6" --tempo=150 --count-in=1 --start
if wait_until 20 bar_number_at_least 3; then
  quit_program
  check "the live program with a count-in ends" wait_for_end 10
  render --render="$tracks/same-counted.wav" --rhythm="-4 4 6" --tempo=150 --count-in=1 --bars=1
  check_equal "the render with a count-in: exit status" 0 "$status"
  if python3 "$(dirname "$0")/wav_compare.py" "$tracks/same-counted.wav" "$live"; then
    pass "a count-in and a bar rendered equal the live recording from its first click"
  else
    fail "a count-in and a bar rendered equal the live recording from its first click"
  fi
else
  fail "the live run with a count-in did not reach bar 3 (bar '$(bar_number)')"
fi
# A live FLAC recording at 44.1 kHz: under a hidden name while it is made, the path's old
# file left alone; at the end the same samples as the track rendered with the same answers.
live="$E2E_WORK/live.flac"
echo "an older file" >"$live"
start_rhythmate -- --audio=wav:"$live" --rate=44100 --rhythm="-4 4 6" --tempo=150 --accents=yes --start
if wait_until 20 bar_number_at_least 5; then
  check_equal "a live FLAC recording: the path as it was until the end" "an older file" "$(cat "$live")"
  check "a live FLAC recording: a hidden file beside it meanwhile" \
    bash -c 'compgen -G "$1/.rhythmate-track-*" >/dev/null' _ "$E2E_WORK"
  quit_program
  check "the live program ends" wait_for_end 10
  check_equal "a live FLAC recording: exit status" 0 "$(exit_status)"
  check_equal "a live FLAC recording: no hidden file left" "" \
    "$(compgen -G "$E2E_WORK/.rhythmate-track-*")"
  render --render="$tracks/same.flac" --rhythm="-4 4 6" --tempo=150 --accents=yes --bars=3 --rate=44100
  if decoded "$live" "$E2E_WORK/live-decoded.wav" && decoded "$tracks/same.flac" "$E2E_WORK/same-decoded.wav"; then
    if python3 "$(dirname "$0")/wav_compare.py" "$E2E_WORK/same-decoded.wav" "$E2E_WORK/live-decoded.wav"; then
      pass "three rendered FLAC bars equal the live FLAC recording from its first click"
    else
      fail "three rendered FLAC bars equal the live FLAC recording from its first click"
    fi
  else
    fail "flac decodes the live recording and the track ($(head -n 3 "$E2E_WORK/flac.err"))"
  fi
  rm -f "$tracks"/*
else
  fail "the live FLAC run did not reach bar 5 (bar '$(bar_number)')"
fi

echo "progress on a terminal only"
check_equal "stderr not a terminal: no progress" "" "$(cat "$err")"
start_rhythmate -- --render="$tracks/short.wav" --rhythm="-4 4 6" --bars=3
if wait_for_end 20; then
  check_equal "a short render on a terminal: exit status" 0 "$(exit_status)"
  check "a short render on a terminal: no progress" \
    bash -c '! grep -q "rendering" <<<"$1"' _ "$(screen_text)"
else
  fail "a short render on a terminal did not end"
fi
# Progress shows once a render has taken a second; how long half an hour takes depends on
# the machine, so the check follows the time it took.
began=$(date +%s%N)
start_rhythmate -- --render="$tracks/long.wav" --rhythm="-4 4 6" --tempo=120 --seconds=1800 \
  --at=1:5\>
if wait_for_end 60; then
  took=$((($(date +%s%N) - began) / 1000000))
  echo "  (half an hour rendered on a terminal in about $took ms)"
  check_equal "a long render on a terminal: exit status" 0 "$(exit_status)"
  check_equal "half an hour of track" 86400000 "$(frames_of "$tracks/long.wav")"
  if ((took > 1500)); then
    check "a render over a second: the percentage on stderr" \
      bash -c 'grep -q "rendering .*long.wav: 100%" <<<"$1"' _ "$(screen_text)"
  elif ((took < 900)); then
    check "a render under a second: no progress" \
      bash -c '! grep -q "rendering" <<<"$1"' _ "$(screen_text)"
  else
    echo "  (too close to a second to judge the progress line)"
  fi
else
  fail "a long render on a terminal did not end"
fi
rm -f "$tracks/long.wav"

echo "bad values: one line, status 2, no file"
rm -f "$tracks"/*
while IFS='|' read -r arguments line; do
  eval "render --render=\"$tracks/bad.wav\" $arguments"
  check_equal "$arguments: exit status" 2 "$status"
  check_equal "$arguments: the line on stderr" "$line" "$(head -n 1 "$err")"
  check_equal "$arguments: no file" "" "$(ls -A "$tracks")"
done <<'CASES'
--rhythm="4 x 4" --bars=4|rhythmate: bad value for --rhythm: '4 x 4': interval 2 has an illegal size
--rhythm=4 --tempo=fast --bars=4|rhythmate: bad value for --tempo: 'fast': not a number
--rhythm="3+3+2" --bars=4|rhythmate: --rhythm: '3+3+2' reads as one beat of 3; separate beats with blanks
--rhythm="4,4,4" --bars=4|rhythmate: --rhythm: '4,4,4' reads as one beat of 4; separate beats with blanks
--rhythm=4 --tempo=96.5 --bars=4|rhythmate: --tempo: '96.5' reads as 96; give a whole number
--rhythm=4 --bars=0|rhythmate: bad value for --bars: '0'
--rhythm=4 --bars=100001|rhythmate: bad value for --bars: '100001'
--rhythm=4 --seconds=0|rhythmate: bad value for --seconds: '0'
--rhythm=4 --seconds=86401|rhythmate: bad value for --seconds: a WAV file holds at most 44739 seconds (12 h 25 min)
--rhythm=4 --seconds=50000|rhythmate: bad value for --seconds: a WAV file holds at most 44739 seconds (12 h 25 min)
--rhythm=4 --bars=4 --at=3:{Hme}|rhythmate: bad value for --at: '3:{Hme}': no key is named {Hme}
--rhythm=4 --bars=4 --at=5:S|rhythmate: bad value for --at: '5:S': bar 5 lies beyond the track of 4 bars
--rhythm=4 --bars=8 --at=2:{Space} --at=3:S|rhythmate: bad value for --at: '3:S': bar 3 lies beyond the track, which ends with bar 2
--rhythm="4 4 4 4" --seconds=3 --at=3:S|rhythmate: bad value for --at: bar 3 lies beyond the track of 2 bars
--bars=4|rhythmate: --render needs --rhythm
--rhythm=4|rhythmate: --render needs either --bars or --seconds
--rhythm=4 --bars=1 --trace="$tracks/trace"|rhythmate: --trace cannot be used with --render
--rhythm=4 --bars=1 --audio=none|rhythmate: --audio cannot be used with --render
--rhythm=4 --bars=1 --rate=22049|rhythmate: bad value for --rate: '22049'
--rhythm=4 --bars=1 --rate=192001|rhythmate: bad value for --rate: '192001'
--rhythm=4 --bars=1 --rate=44.1k|rhythmate: bad value for --rate: '44.1k'
--rhythm=4 --rate=192000 --seconds=12000|rhythmate: bad value for --seconds: a WAV file holds at most 11184 seconds (3 h 6 min)
--rhythm=4 --seconds=12000 --rate=192000|rhythmate: bad value for --seconds: a WAV file holds at most 11184 seconds (3 h 6 min)
CASES
render --render="$tracks/bad.wav" --rhythm="3+3+2" --bars=4
check_equal "a misread rhythm: that one line and nothing more" 1 "$(wc -l <"$err")"
check_equal "a misread rhythm: no file" "" "$(ls -A "$tracks")"
# A sound device plays at its own rate: --rate is refused with one, live, before anything opens.
for audio in auto pulse alsa jack none; do
  "$RHYTHMATE_BIN" --audio=$audio --rate=96000 --rhythm=4 </dev/null >"$out" 2>"$err"
  check_equal "--rate with --audio=$audio: exit status" 2 "$?"
  check_equal "--rate with --audio=$audio: the line on stderr" \
    "rhythmate: --rate needs --render or --audio=wav:PATH" "$(head -n 1 "$err")"
done

echo "a write that fails: one line, status 1, no file"
small="$E2E_WORK/small"
mkdir -p "$small"
# full_disk NAME BARS LABEL: renders BARS bars into NAME on a 64 KB file system (less than a
# second of WAV track), which must fail with one line, status 1 and no file left.
full_disk() {
  cat >"$E2E_WORK/full.sh" <<SCRIPT
mount -t tmpfs -o size=64k tmpfs $(printf %q "$small") || exit 99
$(printf %q "$RHYTHMATE_BIN") --render=$(printf %q "$small/$1") --rhythm="-4 4 6" --bars=$2 \
  </dev/null >$(printf %q "$out") 2>$(printf %q "$err")
status=\$?
ls -A $(printf %q "$small") >$(printf %q "$E2E_WORK/left")
exit \$status
SCRIPT
  if unshare -rm true 2>/dev/null; then
    unshare -rm bash "$E2E_WORK/full.sh"
  else
    bash "$E2E_WORK/full.sh"
  fi
  status=$?
  if ((status == 99)); then
    fail "no tmpfs could be mounted for the full disk"
  else
    check_equal "$3: exit status" 1 "$status"
    check_equal "$3: the line on stderr" \
      "rhythmate: cannot write the track $small/$1: No space left on device" "$(cat "$err")"
    check_equal "$3: no file left" "" "$(cat "$E2E_WORK/left")"
  fi
}
full_disk full.wav 8 "a full disk"
# A FLAC track packs silence: 400 bars pass 64 KB.
full_disk full.flac 400 "a full disk, FLAC"
(ulimit -f 100; render --render="$tracks/limited.wav" --rhythm="-4 4 6" --bars=64
  echo "$status" >"$E2E_WORK/limited-status")
check_equal "a file size limit: exit status" 1 "$(cat "$E2E_WORK/limited-status")"
check_equal "a file size limit: the line on stderr" \
  "rhythmate: cannot write the track $tracks/limited.wav: File too large" "$(cat "$err")"
check_equal "a file size limit: no file left" "" "$(ls -A "$tracks")"
# writing_in PID DIRECTORY: the process holds a file of that directory open (the track's
# file has no name there while it is written).
writing_in() { ls -l "/proc/$1/fd" 2>/dev/null | grep -qF -- "-> $2/"; }
for name in stopped.wav stopped.flac; do
  for signal in INT KILL; do
    "$RHYTHMATE_BIN" --render="$tracks/$name" --rhythm="-4 4 6" --seconds=40000 \
      </dev/null >/dev/null 2>"$err" &
    renderer=$!
    check "$name stopped with SIG$signal: it writes its file" \
      wait_until 10 writing_in "$renderer" "$tracks"
    kill -"$signal" "$renderer"
    wait "$renderer" 2>/dev/null
    status=$?
    check_equal "$name stopped with SIG$signal: exit status" $((128 + $(kill -l "$signal"))) "$status"
    check_equal "$name stopped with SIG$signal: no file left" "" "$(ls -A "$tracks")"
  done
done
render --render="$tracks/no-such-directory/track.flac" --rhythm=4 --bars=1
check_equal "a FLAC track in a missing directory: exit status" 1 "$status"
check_equal "a FLAC track in a missing directory: the line on stderr" \
  "rhythmate: cannot write the track $tracks/no-such-directory/track.flac: No such file or directory" \
  "$(cat "$err")"
mkdir "$tracks/taken.flac"
render --render="$tracks/taken.flac" --rhythm=4 --bars=1
check_equal "a directory as the FLAC track: exit status" 1 "$status"
check_equal "a directory as the FLAC track: the line on stderr" \
  "rhythmate: cannot write the track $tracks/taken.flac: Is a directory" "$(cat "$err")"
check_equal "a directory as the FLAC track: left as it was" "" "$(ls -A "$tracks/taken.flac")"
rmdir "$tracks/taken.flac"
render --render="$tracks" --rhythm=4 --bars=1
check_equal "a directory as the track: exit status" 1 "$status"
check_equal "a directory as the track: the line on stderr" \
  "rhythmate: cannot write the track $tracks: Is a directory" "$(cat "$err")"
check_equal "a directory as the track: nothing left in it" "" "$(ls -A "$tracks")"

finish
