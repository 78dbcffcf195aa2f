#!/usr/bin/env bash
# The default 80x24 terminal: the program asks the window for the rows the screen needs
# (CSI 8 ; rows ; cols t), shows its pages once the window has grown, and at the end asks for
# the size it found. Run in a real xterm on a virtual X display: one that allows window
# operations and grants the request, and one that does not (the default), where the size
# notice stays. A wrapper in the xterm notes `stty size` before, during and after the
# program; xterm's log of all it received shows what was drawn and asked.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

for tool in Xvfb xterm xdotool; do
  if ! command -v "$tool" >/dev/null; then
    fail "$tool is missing (scripts/test.sh installs xvfb, xterm and xdotool)"
    finish
  fi
done

X_PID=""
XTERM_PID=""
stop_x() {
  [[ -n "$XTERM_PID" ]] && kill "$XTERM_PID" >/dev/null 2>&1
  [[ -n "$X_PID" ]] && kill "$X_PID" >/dev/null 2>&1
  wait 2>/dev/null
}
trap 'stop_x; e2e_cleanup' EXIT

# A virtual display of its own, on the first free display number.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$E2E_WORK/display" \
  >"$E2E_WORK/xvfb.log" 2>&1 &
X_PID=$!
wait_until 20 test -s "$E2E_WORK/display" || { fail "Xvfb did not start"; finish; }
export DISPLAY=":$(head -n 1 "$E2E_WORK/display")"

# run_in_xterm NAME GEOMETRY ALLOW-WINDOW-OPS -- ARGS...: starts an xterm of that size with
# the program in it (its files in $XT). The wrapper writes before, during (one size per
# line), status and after (once the size is back as before, or 20 s later).
run_in_xterm() {
  local name="$1" geometry="$2" allow="$3"
  shift 4
  XT="$E2E_WORK/$name"
  mkdir -p "$XT"
  {
    echo "stty size > $(printf %q "$XT/before")"
    echo "( while [ ! -e $(printf %q "$XT/ended") ]; do"
    echo "    stty size < /dev/tty >> $(printf %q "$XT/during"); sleep 0.05"
    echo "  done ) &"
    printf '%q ' "$RHYTHMATE_BIN" "$@"
    echo
    echo "echo \$? > $(printf %q "$XT/status")"
    echo "touch $(printf %q "$XT/ended"); wait"
    echo "for i in \$(seq 200); do"
    echo "  stty size > $(printf %q "$XT/after")"
    echo "  cmp -s $(printf %q "$XT/after") $(printf %q "$XT/before") && break; sleep 0.1"
    echo "done"
  } >"$XT/run.sh"
  env -i PATH="$PATH" HOME="$E2E_WORK" DISPLAY="$DISPLAY" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    XDG_RUNTIME_DIR="$E2E_WORK/no-runtime-dir" \
    xterm -geometry "$geometry" -xrm "XTerm*allowWindowOps: $allow" \
    -l -lf "$XT/received" -e bash --noprofile --norc "$XT/run.sh" >"$XT/xterm.log" 2>&1 &
  XTERM_PID=$!
  wait_until 20 test -s "$XT/before" || fail "$name: the xterm did not start"
  WINDOW="$(timeout 20 xdotool search --sync --pid "$XTERM_PID" 2>/dev/null | head -n 1)"
  if [[ -z "$WINDOW" ]]; then
    fail "$name: no window of the xterm found"
    return
  fi
  timeout 20 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 ||
    fail "$name: the xterm window did not take the keyboard"
}

# resize_by_hand COLUMNS ROWS: the window resized as a user would drag it.
resize_by_hand() { xdotool windowsize --usehints "$WINDOW" "$1" "$2"; }
# Typed into the focused xterm, as keys from the X keyboard.
press() { xdotool key --delay 50 "$@"; }
# What the xterm received so far contains TEXT.
received() { grep -aqF -- "$1" "$XT/received" 2>/dev/null; }
wait_received() { wait_until "${2:-10}" received "$1"; }
# The window-size requests the xterm received, one per line (rows;cols).
requests() { grep -aoE $'\e\\[8;[0-9]+;[0-9]+t' "$XT/received" | tr -d $'\e[t' | sed 's/^8;//'; }
# The byte offset of the last TEXT received (-1: none).
last_at() {
  local at
  at="$(grep -aboF -- "$1" "$XT/received" | tail -n 1 | cut -d: -f1)"
  echo "${at:--1}"
}
# TEXT was drawn after the last size notice (the notice is not what the window shows).
drawn_after_notice() { (($(last_at "$1") > $(last_at "needs a terminal"))); }
xterm_ended() { ! kill -0 "$XTERM_PID" 2>/dev/null; }
wait_xterm_end() {
  if ! wait_until 30 xterm_ended; then
    fail "$1: the xterm did not end"
    kill "$XTERM_PID" >/dev/null 2>&1
  fi
  wait "$XTERM_PID" 2>/dev/null
  XTERM_PID=""
}

echo "an 80x24 xterm that grants the request"
run_in_xterm granted 80x24 true -- --audio=none
check_equal "granted: the xterm starts at 80x24" "24 80" "$(cat "$XT/before" 2>/dev/null)"
check "granted: the window grows to 80x25" wait_until 10 grep -qx "25 80" "$XT/during"
check "granted: the question is shown" wait_received "Select video type"
check "granted: the question, not the size notice, is left in the window" \
  drawn_after_notice "Select video type"
press c
wait_received "Enter rhythm:" || fail "granted: the rhythm question did not appear"
press Return
wait_received "Enter tempo" || fail "granted: the tempo question did not appear"
press Return
wait_received "Accent on" || fail "granted: the accent question did not appear"
press y
check "granted: the Main page is shown" wait_received "STATUS"
check "granted: the Main page, not the size notice, is left in the window" \
  drawn_after_notice "STATUS"
# Made smaller by the user: the notice, and the window is left as the user made it.
resize_by_hand 80 24
check "granted: made smaller by hand, the size notice shows" \
  wait_received "needs a terminal of at least 40x25; this one is 80x24."
resize_by_hand 80 25
check "granted: made larger again, the Main page is back" wait_until 10 drawn_after_notice "STATUS"
press Escape
wait_received "Q  : quit" || fail "granted: ESC did not bring up the quit prompt"
press q
wait_xterm_end granted
check_equal "granted: exit status" 0 "$(cat "$XT/status" 2>/dev/null)"
check_equal "granted: asked once for 25 rows (never against the user), at the end for the size found" \
  "25;80 24;80" "$(requests | paste -sd ' ')"
check_equal "granted: the window is 80x24 again after the end" "24 80" \
  "$(cat "$XT/after" 2>/dev/null)"
check_equal "granted: the last bytes are the request for the size found" 0 \
  "$(($(last_at $'\e[8;24;80t') + 10 - $(stat -c %s "$XT/received")))"

echo "a 60x24 xterm: the window grows only where the screen does not fit"
run_in_xterm narrow 60x24 true -- --audio=none --video=c --rhythm=4 --accents=yes
check "narrow: the Main page is shown" wait_received "STATUS"
check "narrow: the Main page, not the size notice, is left in the window" \
  drawn_after_notice "STATUS"
check "narrow: the window is 60x25 while the program runs" \
  wait_until 10 grep -qx "25 60" "$XT/during"
press Escape
wait_received "Q  : quit" || fail "narrow: ESC did not bring up the quit prompt"
press q
wait_xterm_end narrow
check_equal "narrow: exit status" 0 "$(cat "$XT/status" 2>/dev/null)"
# The cleared 80-column screen the program leaves on asks for nothing.
check_equal "narrow: the requests" "25;60 24;60" "$(requests | paste -sd ' ')"
check_equal "narrow: the window is 60x24 again after the end" "24 60" \
  "$(cat "$XT/after" 2>/dev/null)"

echo "an 80x24 xterm that does not allow window operations"
run_in_xterm refused 80x24 false -- --audio=none
check "refused: the size notice shows" \
  wait_received "needs a terminal of at least 40x25; this one is 80x24."
check "refused: the question never showed" bash -c '! grep -aqF "Select video type" "$1"' _ \
  "$XT/received"
press ctrl+c
wait_xterm_end refused
check_equal "refused: Ctrl+C ends it" 130 "$(cat "$XT/status" 2>/dev/null)"
check_equal "refused: asked once, nothing asked back" "25;80" "$(requests | paste -sd ' ')"
check "refused: the window stayed 80x24" bash -c '! grep -qvx "24 80" "$1"' _ "$XT/during"

finish
