#!/usr/bin/env bash
# A rhythm pasted at once arrives whole: the keys past the keyboard buffer's fifteen wait in
# the terminal until there is room. The Main page then shows the same bar as for the same
# line typed slowly (in steps the buffer holds).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

# enter_rhythm LINE MODE: answers the questions, the rhythm pasted or typed in short steps,
# and keeps the Main page's time-signature row in $E2E_WORK/row.
enter_rhythm() {
  local line="$1" mode="$2" i
  start_rhythmate -- --audio=none
  wait_for_text "Select video type" 10 || { fail "no video-type question"; return; }
  send_keys c
  wait_for_text "Enter rhythm:" 5 || { fail "no rhythm question"; return; }
  if [[ "$mode" == pasted ]]; then
    send_text "$line"
  else
    for ((i = 0; i < ${#line}; i += 10)); do
      send_text "${line:i:10}"
      sleep 0.03
    done
  fi
  send_keys Enter
  wait_for_text "Enter tempo" 10 || { fail "$mode: no tempo question"; return; }
  send_keys Enter
  wait_for_text "Accent on" 5 || { fail "$mode: no accent question"; return; }
  send_keys y
  wait_for_text "═STATUS═" 10 || { fail "$mode: no Main page"; return; }
  layout_text 15 1 40 >"$E2E_WORK/row"
  quit_program
  wait_for_end 5 || fail "$mode: the program did not end"
}

while read -r item count signature; do
  line="$(printf "$item %.0s" $(seq "$count"))"
  echo "$count items of \"$item\""
  rm -f "$E2E_WORK/row"
  enter_rhythm "$line" slowly
  slow="$(cat "$E2E_WORK/row" 2>/dev/null)"
  rm -f "$E2E_WORK/row"
  enter_rhythm "$line" pasted
  pasted="$(cat "$E2E_WORK/row" 2>/dev/null)"
  echo "  typed slowly: $slow"
  check "$item: typed slowly, the bar is $signature" grep -qF "$signature" <<<"$slow"
  check_equal "$item: pasted gives the same bar as typed slowly" "$slow" "$pasted"
done <<'CASES'
1 130 TimeSign: 128/16
32767 128 TimeSign4194176/16
CASES

finish
