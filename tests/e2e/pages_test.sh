#!/usr/bin/env bash
# Every page key once while the metronome runs: F1 Help, F2 Rhythm, F3 'DOS', F4 Info,
# F8 Blink, F9 Metronome, F10 Main. The first screen on which a page shows must show all of
# it: the pages are drawn while hidden and come into view in one step.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

pages_py="$(dirname "$0")/pages.py"

# expect_page KEY PAGE: presses the key, then captures the screen until the page's marker
# row appears, and judges that first capture as a whole page.
expect_page() {
  local key="$1" page="$2" capture="$E2E_WORK/capture" report rc waited=0
  send_keys "$key"
  while ((waited < 60)); do
    page_rows >"$capture"
    report="$(python3 "$pages_py" "$page" "$capture")"
    rc=$?
    if ((rc != 2)); then break; fi
    sleep 0.05
    waited=$((waited + 1))
  done
  case "$rc" in
    0) pass "$key: the $page page, whole" ;;
    1) fail "$key: the $page page is not whole"$'\n'"$report" ;;
    *) fail "$key: the $page page did not appear; the screen shows:"$'\n'"$(sed 's/^/    |/' "$capture")" ;;
  esac
}

start_rhythmate -- --audio=none
answer_dialog "" "" y || finish
send_keys Space
check "the run starts" wait_for_text "──Run" 5

expect_page F1 help
check "the Help page is announced" wait_for_text "Help page" 2
expect_page F2 rhythm
expect_page F3 dos
expect_page F4 info
expect_page F8 blink
expect_page F9 metronome
expect_page F10 main
check_equal "the run went on through all the pages" "──Run" "$(layout_text 11 14 5)"

quit_program
check "the program ends" wait_for_end 10
check_equal "exit status" 0 "$(exit_status)"

finish
