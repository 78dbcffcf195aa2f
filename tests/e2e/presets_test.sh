#!/usr/bin/env bash
# Presets and the last session in a settings file under a temporary XDG_CONFIG_HOME:
# --save-preset stores, --list-presets prints, --preset answers (an option beside it wins),
# a live session that reaches the Main page is kept at once and --again answers as it did;
# a render keeps nothing; bad names and damaged files are one line, status 2, and the file
# stays as it was.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
require_binary

xdg="$E2E_WORK/xdg"
settings="$xdg/rhythmate/settings"
out="$E2E_WORK/out"
err="$E2E_WORK/err"
# The program as a user's shell starts it, with only the variables it reads.
rhythmate() { env -i PATH="$PATH" HOME="$E2E_WORK/home" XDG_CONFIG_HOME="$xdg" "$RHYTHMATE_BIN" "$@"; }
track() { rhythmate --render="$E2E_WORK/$1" --bars=2 "${@:2}" </dev/null >"$out" 2>"$err"; }
# The refusal is one line holding the text (shown when it is not).
one_line() {
  if [[ $(wc -l <"$err") -eq 1 ]] && grep -qF -- "$1" "$err"; then return 0; fi
  cat "$err"
  return 1
}

echo "bad preset names: one line, status 2, no file"
for name in "" "../x" ".hidden" "-dash" "a/b" "with space" "$(printf 'a\033[2J')" \
  "abcdefghijklmnopqrstuvwxyz0123456"; do
  rhythmate --save-preset="$name" --tempo=90 </dev/null >"$out" 2>"$err"
  status=$?
  check_equal "'$(printf %q "$name")': status" 2 "$status"
  check "'$(printf %q "$name")': names the rule" grep -q "a preset name is 1 to 32 letters" "$err"
  check "'$(printf %q "$name")': no escape reaches the line" bash -c "! grep -q $'\033' '$err'"
done
check "no settings folder was made" test ! -e "$xdg"

echo "--save-preset and --list-presets"
rhythmate --save-preset=waltz --rhythm="-4 4 4" --tempo=160 </dev/null >"$out" 2>"$err"
check_equal "save: status" 0 "$?"
check "save: prints nothing" test ! -s "$out" -a ! -s "$err"
rhythmate --save-preset=swing.2 --rhythm="-6 2 6 2" --accents=no </dev/null
rhythmate --list-presets >"$out" 2>"$err"
check_equal "list: status" 0 "$?"
check_equal "list: one line a preset" $'waltz: --rhythm=\'-4 4 4\' --tempo=160\nswing.2: --rhythm=\'-6 2 6 2\' --accents=no' "$(cat "$out")"
check "the file is a readable text" grep -qx "\[preset waltz\]" "$settings"
before="$(cat "$settings")"
for argument in "--tempo=96.5" "--rhythm=0 4" "--volume=50"; do
  rhythmate --save-preset=bad "$argument" </dev/null >"$out" 2>"$err"
  check_equal "save $argument: status" 2 "$?"
  check_equal "save $argument: the file stays" "$before" "$(cat "$settings")"
done

echo "--preset in a track: the same samples as the options, an option beside it wins"
track explicit.wav --rhythm="-4 4 4" --tempo=160
track preset.wav --preset=waltz
check "--preset=waltz plays as its options" cmp -s "$E2E_WORK/explicit.wav" "$E2E_WORK/preset.wav"
track explicit200.wav --rhythm="-4 4 4" --tempo=200
track preset200.wav --preset=waltz --tempo=200
check "--tempo beside the preset wins" cmp -s "$E2E_WORK/explicit200.wav" "$E2E_WORK/preset200.wav"
check "and differs from the preset's" bash -c "! cmp -s '$E2E_WORK/preset.wav' '$E2E_WORK/preset200.wav'"
track none.wav --preset=nosuch
check_equal "a missing preset: status" 2 "$?"
check "a missing preset: one line naming it" one_line "no preset 'nosuch' in $settings"
check "a missing preset: no track" test ! -e "$E2E_WORK/none.wav"
rhythmate --save-preset=counted --rhythm="4 4 4" --count-in=2 --click=wood </dev/null
track explicit-count.wav --rhythm="4 4 4" --count-in=2 --click=wood
track preset-count.wav --preset=counted
check "a preset keeps the count-in and the click" cmp -s "$E2E_WORK/explicit-count.wav" "$E2E_WORK/preset-count.wav"
track none-count.wav --preset=counted --count-in=0 --click=speaker
track explicit-none.wav --rhythm="4 4 4"
check "(the count-in is heard)" bash -c "! cmp -s '$E2E_WORK/explicit-count.wav' '$E2E_WORK/explicit-none.wav'"
check "--count-in=0 --click=speaker beside it win, though they are the defaults" \
  cmp -s "$E2E_WORK/explicit-none.wav" "$E2E_WORK/none-count.wav"
rhythmate --save-preset=slow --tempo=60 </dev/null
track norhythm.wav --preset=slow
check_equal "a track from a preset without a rhythm: status" 2 "$?"
check "a track from a preset without a rhythm: one line" one_line "rhythmate: --render needs --rhythm"
track rhythm.wav --preset=slow --rhythm="4 4"
check_equal "the rhythm given beside it: status" 0 "$?"
track noagain.wav --again
check_equal "no last session yet: status" 2 "$?"
check "no last session yet: one line" one_line "no last session in $settings"

echo "a live session is kept once the Main page shows"
start_rhythmate --env XDG_CONFIG_HOME="$xdg" -- --audio=none --rhythm="-4 4 6" --tempo=90 \
  --accents=no --count-in=1
if wait_for_text "═STATUS═" 10; then
  check "kept while the session runs" wait_until 5 grep -qx "rhythm = -4 4 6" "$settings"
  check "with its tempo" grep -qx "tempo = 90" "$settings"
  check "and its accent answer" grep -qx "accents = no" "$settings"
  check "and the count-in it was given" grep -qx "count-in = 1" "$settings"
  quit_program
  check "the program ends" wait_for_end 10
  check_equal "exit status" 0 "$(exit_status)"
else
  fail "the Main page did not appear"
fi
check_equal "the presets stay" 4 "$(rhythmate --list-presets | wc -l)"

echo "answers typed at the questions are kept as typed, and --again answers with them"
start_rhythmate --env XDG_CONFIG_HOME="$xdg" -- --audio=none
if answer_dialog "3 3 2" "150" n; then
  check "the typed rhythm is kept" wait_until 5 grep -qx "rhythm = 3 3 2" "$settings"
  check "the typed tempo" grep -qx "tempo = 150" "$settings"
  check "the accent key" grep -qx "accents = no" "$settings"
  quit_program
  wait_for_end 10
fi
start_rhythmate --env XDG_CONFIG_HOME="$xdg" -- --audio=none
if answer_dialog "3 3 2" "96.5" n; then
  check "a tempo the options would refuse is kept as the tempo it set" \
    wait_until 5 grep -qx "tempo = 96" "$settings"
  quit_program
  wait_for_end 10
fi
start_rhythmate --env XDG_CONFIG_HOME="$xdg" -- --audio=none
if answer_dialog "3 3 2" "150" n; then
  quit_program
  wait_for_end 10
fi
start_rhythmate --env XDG_CONFIG_HOME="$xdg" -- --audio=none --again
if wait_for_text "═STATUS═" 10; then
  check_equal "--again: the time signature" "8/16" "$(layout_text 15 33 5)"
  check_equal "--again: the tempo" "150" "$(layout_text 21 16 3)"
  check_equal "--again: the accents" "Off" "$(layout_text 15 16 3)"
  quit_program
  wait_for_end 10
else
  fail "--again: the Main page did not appear"
fi
track explicit-again.wav --rhythm="3 3 2" --tempo=150 --accents=no
track again.wav --again
check "--again in a track plays as the session's answers" \
  cmp -s "$E2E_WORK/explicit-again.wav" "$E2E_WORK/again.wav"
kept="$(cat "$settings")"
track other.wav --rhythm="4 4" --tempo=60
check_equal "a track keeps nothing" "$kept" "$(cat "$settings")"

echo "a damaged file: one line naming the file and line, status 2, never replaced"
while IFS='|' read -r what line says; do
  printf '%s\n' "$kept" >"$settings"
  printf '%b\n' "$line" >>"$settings"  # the case's \n and \NNN escapes
  damaged="$(cat "$settings")"
  number="$(wc -l <"$settings")"
  for arguments in "--list-presets" "--preset=waltz --render=$E2E_WORK/d.wav --bars=1" \
      "--save-preset=new --tempo=100"; do
    # shellcheck disable=SC2086
    rhythmate $arguments </dev/null >"$out" 2>"$err"
    check_equal "$what, $arguments: status" 2 "$?"
    check "$what, $arguments: the line names file and line" one_line "$settings:$number: $says"
    check_equal "$what, $arguments: the file stays" "$damaged" "$(cat "$settings")"
  done
  check "$what: no track" test ! -e "$E2E_WORK/d.wav"
done <<'CASES'
an unknown key|volume = 50|unknown key 'volume'
a bad value|[preset x]\naccents = maybe|bad value for accents
a misread tempo|[preset x]\ntempo = 96.5|--tempo: '96.5' reads as 96
a duplicate preset|[preset waltz]|preset 'waltz' given twice
binary junk|tempo = \0001\0377|not text
CASES
printf '%s\nvolume = 50\n' "$kept" >"$settings"
damaged="$(cat "$settings")"
start_rhythmate --env XDG_CONFIG_HOME="$xdg" -- --audio=none --rhythm="4 4"
if wait_for_text "═STATUS═" 10; then
  quit_program
  check "a good run ends" wait_for_end 10
  check_equal "with its own status" 0 "$(exit_status)"
  check "and says the session was not kept" \
    wait_for_text "(the last session was not kept)" 5
  check_equal "the damaged file stays" "$damaged" "$(cat "$settings")"
else
  fail "the Main page did not appear"
fi

echo "a settings file that is a link is neither read nor replaced"
printf 'precious\n' >"$E2E_WORK/elsewhere"
rm -f "$settings"
ln -s "$E2E_WORK/elsewhere" "$settings"
rhythmate --save-preset=x --tempo=100 </dev/null >"$out" 2>"$err"
check_equal "save through a link: status" 2 "$?"
check "one line naming the link" one_line "$settings: is a symbolic link"
check_equal "the link's target stays" "precious" "$(cat "$E2E_WORK/elsewhere")"
check "the link stays" test -L "$settings"

finish
