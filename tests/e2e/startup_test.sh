#!/usr/bin/env bash
# Start-up on the real terminal: the start page and the video-type question where and in
# the colours the adapter has them, the 40-column screen centred, and the size notice.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# Adapter colours as a 256-colour terminal shows them (the nearest cube and grey entries).
black=16
light_grey=248
reverse="fg=$black bg=$light_grey"
normal="fg=$light_grey bg=$black"

echo "40-column screen centred in 80x25"
start_rhythmate -- --audio=none
check "the question appears" wait_for_text "Select video type" 10
check_equal "question text at row 23, column 7 + 20" "Select video type: [C]/B/M/H" \
  "$(text_at 23 27 28)"
check_equal "question in black on light grey" "$reverse" "$(style_of_span 23 27 28)"
check_equal "the key line at row 24, column 1 + 20" "C=Color B=B&W M=Mono&gray H=Hercules&MDA" \
  "$(text_at 24 21 40)"
check_equal "the key line in light grey on black" "$normal" "$(style_of_span 24 21 40)"
check_equal "start page title at row 4, column 5 + 20" "Real-Time Multi-Media Metronome" \
  "$(text_at 4 25 31)"
check_equal "start page title reversed" "$reverse" "$(style_of_span 4 25 31)"
check_equal "nothing left of the screen" "" "$(text_at 23 1 20 | tr -d ' ')"
check_equal "cursor hidden" 0 "$(pane_flag cursor_flag)"

echo "the other adapters: 80 columns, the layout shifted by 20"
for display in single pages80; do
  start_rhythmate -- --audio=none --display="$display"
  check "$display: the question appears" wait_for_text "Select video type" 10
  check_equal "$display: Hercules offered first" "Select video type: C/B/M/[H]" \
    "$(text_at 23 27 28)"
  check_equal "$display: question in black on light grey" "$reverse" "$(style_of_span 23 27 28)"
done

echo "a larger terminal: the screen centred both ways"
start_rhythmate --size 100x31 -- --audio=none
check "the question appears" wait_for_text "Select video type" 10
check_equal "question at row 23 + 3, column 7 + 30" "Select video type: [C]/B/M/H" \
  "$(text_at 26 37 28)"

echo "an 8-colour terminal"
start_rhythmate --term screen -- --audio=none
check "the question appears" wait_for_text "Select video type" 10
check_equal "question in black on white (ANSI 0 on 7)" "fg=0 bg=7" "$(style_of_span 23 27 28)"

echo "a terminal too small, then resized"
start_rhythmate --size 60x20 --env LINES=50 --env COLUMNS=200 -- --audio=none
check "the size notice appears" wait_for_text "RHYTHMATE needs a terminal of at least 40x25" 10
e2e_tmux resize-window -t e2e -x 80 -y 25
check "after the resize the question appears" wait_for_text "Select video type" 5
check_equal "and sits where it belongs" "Select video type: [C]/B/M/H" "$(text_at 23 27 28)"
check "the program ran on" bash -c '[[ -z "$(cat "$1" 2>/dev/null)" ]]' _ "$E2E_WORK/status"

finish
