#!/usr/bin/env bash
# A key's escape sequence that reaches the terminal in two pieces still decodes as that key
# when the rest comes within the ESC's short time; after it, the ESC is a key of its own and
# the rest are plain keys. F4 (ESC O S) shows the Info page; ESC then "O", "S" is the quit
# prompt and a false key.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# split_f4 MILLISECONDS: ESC, then "OS" that much later.
split_f4() {
  python3 - "$E2E_SOCKET" "$1" <<'PY'
import subprocess, sys, time
socket, gap = sys.argv[1], float(sys.argv[2]) / 1000
def send(*keys):
    subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "send-keys", "-t", "e2e", *keys])
send("Escape")
time.sleep(gap)
send("-l", "OS")
PY
}
info_page_shown() { screen_row 25 | grep -q "Info page"; }

for _ in once; do
  start_rhythmate -- --audio=none
  answer_dialog "" "" y || break
  split_f4 8
  check "ESC O S in two pieces 8 ms apart is F4" wait_until 3 info_page_shown
  send_keys F10
  check "the Main page again" wait_for_text "═STATUS═" 3
  split_f4 200
  check "ESC, then O and S 200 ms later, are three keys" wait_for_text "False key!" 3
  check "and no page switch" bash -c "! grep -q 'Info page' <<<\"\$1\"" _ "$(screen_row 25)"
  quit_program
  check "the program ends" wait_for_end 10
done

finish
