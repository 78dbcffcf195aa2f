#!/usr/bin/env bash
# Checks that the emulated PC's library links without the terminal and sound libraries: a
# small program built from it alone must link, run, and need none of them at run time.
#   scripts/check_pc_links.sh [BUILD_DIR]   (default build; the directory must be configured)
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

if ! cmake --build "$build" --target pc_link_check >"$build/pc_link_check.log" 2>&1; then
  cat "$build/pc_link_check.log"
  echo "the PC's library alone does not link"
  exit 1
fi
program="$build/pc_link_check"
if ! "$program" >/dev/null; then
  echo "the program linked from the PC's library alone does not run"
  exit 1
fi
# The link line names what the PC's library brings along (Makefile generator); ldd shows
# what the result needs, also where the linker would drop an unused library.
link_line="$build/CMakeFiles/pc_link_check.dir/link.txt"
if [[ -f "$link_line" ]] && grep -Eio '[^ ]*(ncurses|tinfo|rtaudio|asound|pulse|jack)[^ ]*' "$link_line"; then
  echo "the PC's library is linked with the terminal or sound libraries above"
  exit 1
fi
needed="$(ldd "$program")"
if grep -Ei 'ncurses|tinfo|rtaudio|asound|pulse|jack' <<<"$needed"; then
  echo "the PC's library brings in the terminal or sound libraries above"
  exit 1
fi
echo "the PC's library links alone and needs $(grep -c '=>' <<<"$needed") shared libraries, none for terminal or sound"
