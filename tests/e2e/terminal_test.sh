#!/usr/bin/env bash
# The terminal left as the user set it: no palette rewrites (OSC 4) or resets (OSC 104) in
# the bytes written, the adapter colours as the nearest of the 256; outside UTF-8 the boxes
# come from the terminal's line-drawing set; a terminal that cannot place the cursor is
# refused with one line.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary
program="$RHYTHMATE_BIN"

echo "TERM=xterm-256color: every byte written, recorded by script(1)"
bytes="$E2E_WORK/bytes"
RHYTHMATE_BIN=script start_rhythmate --term xterm-256color -- -qfec "$program --audio=none" "$bytes"
check "the question appears" wait_for_text "Select video type" 10
send_keys c
check "the rhythm question appears" wait_for_text "Enter rhythm:" 5
send_keys C-c
check "the program ends" wait_for_end 5
check "bytes were recorded" test -s "$bytes"
check "a colour was set (256-colour SGR)" grep -qaF $'\e[38;5;' "$bytes"
check "no palette entry set (OSC 4)" bash -c '! grep -qaF $'"'"'\e]4;'"'"' "$1"' _ "$bytes"
check "no palette reset (OSC 104)" bash -c '! grep -qaF $'"'"'\e]104'"'"' "$1"' _ "$bytes"
check "nothing asked of the palette (OSC 10/11)" \
  bash -c '! grep -qaE $'"'"'\e\](10|11|12);'"'"' "$1"' _ "$bytes"

echo "a direct-colour terminal: the exact adapter hues"
# tmux-256color with 24-bit colours, as the *-direct descriptions have them.
mkdir -p "$E2E_WORK/terminfo"
infocmp -x tmux-256color | sed \
  -e '1,/^tmux-256color/ s/^tmux-256color|[^,]*,/rhythmate-direct|tmux with direct colour,/' \
  -e 's/colors#0x100/colors#0x1000000/' -e 's/pairs#0x10000/pairs#0x10000, RGB/' \
  -e 's/setaf=[^,]*/setaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%\/%d;%p1%{256}%\/%{255}%\&%d;%p1%{255}%\&%d%;m/' \
  -e 's/setab=[^,]*/setab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%\/%d;%p1%{256}%\/%{255}%\&%d;%p1%{255}%\&%d%;m/' \
  >"$E2E_WORK/direct.src"
if tic -x -o "$E2E_WORK/terminfo" "$E2E_WORK/direct.src" 2>/dev/null; then
  start_rhythmate --term rhythmate-direct --env TERMINFO="$E2E_WORK/terminfo" -- --audio=none
  check "the question appears" wait_for_text "Select video type" 10
  # Black on light grey; black is the darkest blue step, as 0 would name the palette's black.
  check_equal "the question in the exact hues" "fg=0,0,8 bg=170,170,170" \
    "$(style_of_span 23 27 28)"
  check_equal "the start page's text in light grey on black" "fg=170,170,170 bg=0,0,8" \
    "$(style_of_span 6 21 30)"
  send_keys C-c
  check "the program ends" wait_for_end 5
else
  fail "could not compile a direct-colour terminal description"
fi

echo "an 8-colour terminal: bright colours as bold"
# The same Main page on a 16-colour terminal (screen given sixteen ANSI colours) and on the
# 8-colour screen: each bright colour of the first is its dark half and bold on the second.
infocmp -x screen | sed \
  -e '1,/^screen/ s/^screen|[^,]*,/rhythmate-16color|screen with sixteen colours,/' \
  -e 's/colors#8/colors#16/' -e 's/pairs#0x40/pairs#0x100/' -e 's/pairs#64/pairs#256/' \
  -e 's/setaf=[^,]*/setaf=\\E[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m/' \
  -e 's/setab=[^,]*/setab=\\E[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m/' >"$E2E_WORK/16.src"
if tic -x -o "$E2E_WORK/terminfo" "$E2E_WORK/16.src" 2>/dev/null; then
  for term in rhythmate-16color screen; do
    start_rhythmate --term "$term" --env TERMINFO="$E2E_WORK/terminfo" -- --audio=none \
      --video=c --rhythm="-4 4 6" --tempo=90
    check "$term: the Main page appears" wait_for_text "═STATUS═" 10
    for row in $(seq 1 25); do cell_styles "$row" | cut -f1,3 | sed "s/^/$row:/"; done \
      >"$E2E_WORK/styles-$term"
    quit_program
    check "$term: the program ends" wait_for_end 5
  done
  check "the 16-colour page has bright colours" grep -qE 'fg=(8|9|1[0-5]) ' "$E2E_WORK/styles-rhythmate-16color"
  check_equal "every cell: bright as bold, the rest as they are" "" "$(
    perl -pe 's/fg=(8|9|1[0-5]) (bg=\S+)/"fg=".($1-8)." $2 bold"/e' "$E2E_WORK/styles-rhythmate-16color" |
      diff - "$E2E_WORK/styles-screen" | head -n 5)"
else
  fail "could not compile a 16-colour terminal description"
fi

echo "LANG=C: boxes through the line-drawing set"
start_rhythmate --lang C -- --audio=none
check "the question appears" wait_for_text "Select video type" 10
# The version line "════──── RHYTHMATE version ..." starts the start page: in the pane its
# lines are cells of the alternate character set (SO ... SI in the capture).
row1="$(screen_with_colours | sed -n 1p)"
check "row 1 is drawn with line-drawing cells" grep -qaF $'\016qqqqqqqq' <<<"$row1"
check "no ASCII stand-in for the lines" bash -c '! grep -qF -- "--------" <<<"$1"' _ "$(screen_text)"
check "the title is text" grep -qF "RHYTHMATE version" <<<"$row1"
send_keys c
check "the rhythm page appears" wait_for_text "Enter rhythm:" 5
send_keys Enter
check "the tempo question appears" wait_for_text "Enter tempo" 5
send_keys Enter
check "the accent question appears" wait_for_text "Accent on" 5
send_keys Enter
check "the Main page appears" wait_for_text "STATUS" 5
send_keys F1
check "the Help page appears" wait_for_text "Numeric keypad/cursor keys" 3
check "the half in the keypad legend reads x1.5" wait_for_text "x1.5 ) crotchets" 3
check "no '%' standing for a half" bash -c '! grep -qF "x1%" <<<"$1"' _ "$(screen_text)"
send_keys F10
check "back on the Main page" wait_for_text "STATUS" 3
quit_program
check "the program ends" wait_for_end 5

echo "TERM=dumb refused"
RHYTHMATE_BIN=bash start_rhythmate --term dumb -- -c '"$0" --audio=none 2>"$1"' "$program" \
  "$E2E_WORK/stderr"
check "the program ends at once" wait_for_end 5
check_equal "exit status" 1 "$(exit_status)"
check_equal "one line on stderr" 1 "$(wc -l <"$E2E_WORK/stderr")"
check "it names the terminal" grep -qF "TERM=dumb" "$E2E_WORK/stderr"
check_equal "the pane saw nothing of the screen" "" \
  "$(screen_text | grep -v -e 'shell before' -e RHYTHMATE-ENDED -e '^$')"

echo "an unknown TERM refused"
RHYTHMATE_BIN=bash start_rhythmate --term no-such-terminal -- -c '"$0" --audio=none 2>"$1"' \
  "$program" "$E2E_WORK/stderr"
check "the program ends at once" wait_for_end 5
check_equal "exit status" 1 "$(exit_status)"
check "it names the terminal" grep -qF "TERM=no-such-terminal" "$E2E_WORK/stderr"

finish
