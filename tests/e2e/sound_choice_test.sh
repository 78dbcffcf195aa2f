#!/usr/bin/env bash
# Choosing the sound: --list-devices with no sound system and with a PulseAudio server of two
# null sinks; --audio=pulse:DEVICE plays to that sink only (its monitor has the clicks, the
# other's has none); a system or device that cannot be opened stops the program with one line
# and status 1 before the screen opens; auto takes a running JACK server first.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

list_devices() {
  env -i PATH="$PATH" HOME="$E2E_WORK" XDG_RUNTIME_DIR="${E2E_XDG_RUNTIME_DIR:-$E2E_WORK/none}" \
    "$@" "$RHYTHMATE_BIN" --list-devices
}
count_clicks() { python3 "$(dirname "$0")/onsets.py" raw "$1" --rate 44100 | grep -c .; }

echo "no sound server"
output="$(list_devices 2>&1)"
check_equal "--list-devices exits 0" 0 "$?"
if grep -q '^No sound system found' <<<"$output"; then
  pass "it says there is no sound system"
else
  # A machine with a sound card lists ALSA devices; nothing else may answer here.
  check "only ALSA devices are listed" bash -c '! grep -qv "^[* ] ALSA	" <<<"$1"' _ "$output"
fi

for _ in once; do
  if ! start_pulse; then
    fail "the PulseAudio server did not start"
    break
  fi
  pulse_ctl load-module module-null-sink sink_name=second \
    sink_properties=device.description=Second >/dev/null
  output="$(list_devices)"
  check "the default sink is listed with its mark" grep -qP '^\* PulseAudio\ttest\tNull Output$' <<<"$output"
  check "the other sink is listed unmarked" grep -qP '^  PulseAudio\tsecond\tSecond$' <<<"$output"

  echo "--audio=pulse:second"
  for sink in test second; do
    XDG_RUNTIME_DIR="$E2E_XDG_RUNTIME_DIR" HOME="$E2E_WORK" parec -d "$sink.monitor" --raw \
      --format=s16le --rate=44100 --channels=1 >"$E2E_WORK/$sink.raw" 2>/dev/null &
    eval "parec_$sink=\$!"
  done
  start_rhythmate -- --audio=pulse:second
  answer_dialog "4 4 4 4" 240 n || break
  check "the start names the chosen sink" wait_for_text "Sound: PulseAudio, Second" 5
  sleep 2.5  # a null sink with no stream before sleeps up to 2 s first
  send_keys Space
  sleep 3
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
  kill "$parec_test" "$parec_second" 2>/dev/null
  wait "$parec_test" "$parec_second" 2>/dev/null
  check "the chosen sink got the clicks" test "$(count_clicks "$E2E_WORK/second.raw")" -ge 4
  check_equal "the other sink got none" 0 "$(count_clicks "$E2E_WORK/test.raw")"

  echo "a device or system that cannot be opened"
  for choice in pulse:nosuch jack alsa:nosuch; do
    start_rhythmate -- --audio="$choice"
    check "$choice: the program ends" wait_for_end 10
    check_equal "$choice: exit status" 1 "$(exit_status)"
    system="$(case "${choice%%:*}" in pulse) echo PulseAudio ;; jack) echo JACK ;; alsa) echo ALSA ;; esac)"
    named="$system"
    [[ "$choice" == *:* ]] && named="$system device ${choice#*:}"
    check_equal "$choice: one line naming it" \
      "shell before the program|rhythmate: cannot play through $named (see --list-devices)|RHYTHMATE-ENDED" \
      "$(screen_text | grep -v '^$' | paste -sd '|')"
  done
done

echo "auto with a JACK server running"
for _ in once; do
  if ! command -v jackd >/dev/null; then
    fail "jackd is missing (package jackd1)"
    break
  fi
  # jackd1 fails its clients under a server name of its own, so the default server is used;
  # one that already runs (another test's) serves as well.
  jackd_pid=""
  if ! list_devices | grep -q "JACK"; then
    jackd -d dummy -r 48000 -p 256 </dev/null >"$E2E_WORK/jackd.log" 2>&1 &
    jackd_pid=$!
    sleep 2  # a client that comes while jackd starts up can bring it down
  fi
  check "--list-devices shows the JACK server's ports" bash -c '"$1" --list-devices | grep -qP "^[* ] JACK\t"' _ "$RHYTHMATE_BIN"
  start_rhythmate -- --audio=auto
  check "auto takes JACK" wait_for_text "Sound: JACK" 10
  kill -s TERM "$(program_pid)"
  check "the program ends" wait_for_end 10
  if [[ -n "$jackd_pid" ]]; then
    kill "$jackd_pid" 2>/dev/null
    wait "$jackd_pid" 2>/dev/null
  fi
done

finish
