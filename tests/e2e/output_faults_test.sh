#!/usr/bin/env bash
# Files that cannot be written: a FIFO, a terminal and /dev/full are refused before the screen
# opens (one line, status 1); a WAV file and a trace on a full 200 kB tmpfs are said on the
# screen, again on stderr after the terminal is restored, the status is 1, the WAV header
# counts exactly the whole frames in the file and the trace ends on a whole line.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# The pane's text with the lines the terminal wrapped joined again.
joined_screen() { e2e_tmux capture-pane -t e2e -p -J; }

mkfifo "$E2E_WORK/fifo"
for option in --trace --audio=wav:; do
  for path in "$E2E_WORK/fifo" /dev/tty /dev/full; do
    if [[ "$option" == --trace ]]; then args=(--trace="$path"); else args=(--audio=wav:"$path"); fi
    start_rhythmate -- "${args[@]}"
    check "${args[*]}: refused at once" wait_for_end 5
    check_equal "${args[*]}: exit status" 1 "$(exit_status)"
    lines="$(joined_screen | grep -v '^$' | grep -v -e 'shell before' -e RHYTHMATE-ENDED)"
    check "${args[*]}: one line saying it is no regular file" \
      grep -qx "rhythmate: cannot write the .*$path: it is a .*, not a regular file" <<<"$lines"
  done
done

# A rendered track is renamed onto its path at the end: a FIFO or a device there is refused
# at once and left as it was. The device is a null device node of our own, never /dev/null.
echo "a track onto a FIFO or a device"
targets=("$E2E_WORK/fifo")
if mknod "$E2E_WORK/null" c 1 3 2>/dev/null; then
  targets+=("$E2E_WORK/null")
else
  echo "  (no device node can be made here: only the FIFO is tried)"
fi
for path in "${targets[@]}"; do
  kind="$(stat -c %F "$path")"
  "$RHYTHMATE_BIN" --render="$path" --rhythm=4 --bars=1 </dev/null >/dev/null 2>"$E2E_WORK/err"
  check_equal "--render onto a $kind: exit status" 1 "$?"
  check "--render onto a $kind: one line saying it is no regular file" \
    grep -qx "rhythmate: cannot write the track $path: it is a .*, not a regular file" \
    "$E2E_WORK/err"
  check_equal "--render onto a $kind: only that line" 1 "$(wc -l <"$E2E_WORK/err")"
  check_equal "--render onto a $kind: the node is left as it was" "$kind" "$(stat -c %F "$path")"
done

full="$E2E_WORK/full"
mkdir -p "$full"
if ! mount -t tmpfs -o size=200k tmpfs "$full" 2>/dev/null; then
  fail "cannot mount a small tmpfs (needs root)"
  finish
fi
trap 'umount "$full" 2>/dev/null; e2e_cleanup' EXIT

echo "a WAV file on a full disk"
start_rhythmate -- --audio=wav:"$full/clicks.wav"
answer_dialog "4 4 4 4" 240 y && send_keys Space
check "the failure is said on the screen" wait_for_text "Cannot write the WAV file" 10
check "the sound goes on silently" bash -c 'screen_text() { tmux -L "$1" capture-pane -t e2e -p; }
  screen_text "$1" | paste -sd " " | tr -s " " | grep -q "; playing silently"' _ "$E2E_SOCKET"
quit_program
check "the program ends" wait_for_end 10
check_equal "exit status" 1 "$(exit_status)"
check "stderr says it after the terminal is restored" bash -c \
  'grep -q "^rhythmate: cannot write the WAV file .*: No space left on device$" <<<"$1"' _ "$(joined_screen)"
check "the header counts exactly the whole frames in the file" python3 - "$full/clicks.wav" <<'PY'
import struct, sys, os
data = open(sys.argv[1], "rb").read()
riff, = struct.unpack_from("<I", data, 4)
size, = struct.unpack_from("<I", data, 40)
sys.exit(0 if size == len(data) - 44 and size % 2 == 0 and riff == size + 36 and size > 100000 else 1)
PY
rm -f "$full/clicks.wav"

echo "a trace on a full disk"
head -c 190000 /dev/zero >"$full/filler"
start_rhythmate -- --audio=none --trace="$full/trace.txt"
answer_dialog "1 1 1 1" 255 y && send_keys Space
check "the failure is said on the screen" wait_for_text "Cannot write the trace" 10
quit_program
check "the program ends" wait_for_end 10
check_equal "exit status" 1 "$(exit_status)"
check "stderr says it after the terminal is restored" bash -c \
  'grep -q "^rhythmate: cannot write the trace .*: No space left on device$" <<<"$1"' _ "$(joined_screen)"
check "the trace ends on a whole line" test "$(tail -c 1 "$full/trace.txt" | od -An -c | tr -d ' ')" = '\n'
check "every line is whole" bash -c '! grep -vqP "^[0-9]+\t[a-z-]+\t" "$1"' _ "$full/trace.txt"

finish
