#!/usr/bin/env bash
# Host options: a bad one exits 2 with its line and a pointer to --help on stderr; --help
# and --version print to stdout and exit 0 even without a terminal; without a terminal the
# program exits 1.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

out="$E2E_WORK/out"
err="$E2E_WORK/err"

# run_plain ARGS...: runs the binary with stdin and stdout not a terminal; sets $status.
run_plain() {
  "$RHYTHMATE_BIN" "$@" </dev/null >"$out" 2>"$err"
  status=$?
}

echo "bad options"
while IFS='|' read -r argument line; do
  run_plain $argument
  check_equal "$argument: exit status" 2 "$status"
  check_equal "$argument: stderr" \
    "$line|Try 'rhythmate --help' for more information." "$(paste -sd '|' "$err")"
  check_equal "$argument: nothing on stdout" "" "$(cat "$out")"
done <<'CASES'
--bogus|rhythmate: unknown option '--bogus'
--audio=loud|rhythmate: bad value for --audio: 'loud'
--audio=wav:|rhythmate: bad value for --audio: 'wav:'
--display=vga|rhythmate: bad value for --display: 'vga'
--trace=|rhythmate: bad value for --trace: ''
--audio=none --audio=none|rhythmate: --audio given twice
rhythm.txt|rhythmate: unknown option 'rhythm.txt'
-x|rhythmate: unknown option '-x'
--display vga|rhythmate: bad value for --display: 'vga'
--audio|rhythmate: --audio needs a value
--volume=101|rhythmate: bad value for --volume: '101'
--volume abc|rhythmate: bad value for --volume: 'abc'
--count-in=5|rhythmate: bad value for --count-in: '5'
--count-in -1|rhythmate: bad value for --count-in: '-1'
--render=t.wav --rhythm=4 --bars=1 --count-in=one|rhythmate: bad value for --count-in: 'one'
--click=loud|rhythmate: bad value for --click: 'loud'
--render=t.wav --rhythm=4 --bars=1 --audio=none|rhythmate: --audio cannot be used with --render
CASES

echo "--help and --version, long and short"
for flag in --help -h; do
  run_plain "$flag"
  check_equal "$flag: exit status" 0 "$status"
  check "$flag: the usage on stdout" grep -q '^Usage: rhythmate \[--audio=auto|pulse|alsa|jack\[:DEVICE\]|none|wav:PATH\]' "$out"
  check "$flag: every option named" grep -q -- '--display=pages40|pages80|single' "$out"
  check_equal "$flag: nothing on stderr" "" "$(cat "$err")"
  check_equal "$flag: every line fits 80 columns" "" "$(awk 'length($0) > 79' "$out")"
done

for flag in --version -V; do
  run_plain "$flag"
  check_equal "$flag: exit status" 0 "$status"
  check "$flag: one line naming the program" grep -qx 'rhythmate [0-9.]* ([0-9/-]*)' "$out"
  check_equal "$flag: one line only" 1 "$(wc -l <"$out")"
  check_equal "$flag: nothing on stderr" "" "$(cat "$err")"
done

echo "no terminal"
run_plain --audio=none
check_equal "stdin and stdout not a terminal: exit status" 1 "$status"
check_equal "stdin and stdout not a terminal: one line on stderr" \
  "rhythmate: standard input and output must be a terminal" "$(cat "$err")"
check_equal "stdin and stdout not a terminal: nothing on stdout" "" "$(cat "$out")"

# Standard input a terminal, standard output a file.
cat >"$E2E_WORK/redirected.sh" <<SCRIPT
$(printf %q "$RHYTHMATE_BIN") --audio=none >$(printf %q "$E2E_WORK/tty-out") 2>$(printf %q "$E2E_WORK/tty-err")
echo "\$?" >$(printf %q "$E2E_WORK/tty-status")
exec sleep 600
SCRIPT
e2e_tmux new-session -d -s redirected -x 80 -y 25 bash --noprofile --norc "$E2E_WORK/redirected.sh"
check "stdout a file: the program ends" wait_until 5 test -s "$E2E_WORK/tty-status"
check_equal "stdout a file: exit status" 1 "$(cat "$E2E_WORK/tty-status" 2>/dev/null)"
check_equal "stdout a file: one line on stderr" \
  "rhythmate: standard input and output must be a terminal" "$(cat "$E2E_WORK/tty-err" 2>/dev/null)"
check_equal "stdout a file: nothing written to it" "" "$(cat "$E2E_WORK/tty-out" 2>/dev/null)"
e2e_tmux kill-session -t redirected >/dev/null 2>&1

echo "a WAV file that cannot be written"
start_rhythmate -- --audio=wav:"$E2E_WORK/no-such-dir/out.wav"
check "the program ends" wait_for_end 10
check_equal "exit status" 1 "$(exit_status)"
check "the reason is on the screen (stderr of the pane)" \
  wait_for_text "rhythmate: cannot write the WAV file" 2
check_equal "the alternate screen was never entered or is left" 0 "$(pane_flag alternate_on)"

finish
