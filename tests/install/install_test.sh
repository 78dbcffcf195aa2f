#!/usr/bin/env bash
# Installation and the Debian package, from an existing build directory: `cmake --install`
# into a temporary prefix puts every file where a user looks for it, the manual page renders
# without warnings and names every option the program knows, and `cpack -G DEB` makes a
# package with those files, a stripped binary and dependencies read from its libraries.
#   tests/install/install_test.sh [BUILD_DIR]   (default build; the program must be built)
set -uo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
build="$(cd "${1:-$E2E_ROOT/build}" && pwd)"
RHYTHMATE_BIN="$build/rhythmate"
require_binary

prefix="$E2E_WORK/prefix"
man_page="$prefix/share/man/man1/rhythmate.1"

# The text as an extended regular expression that matches only itself.
escaped() { sed 's/[][\.*^$+{}()|?]/\\&/g' <<<"$1"; }

# True when the ELF file has no symbol table left.
stripped() { ! readelf -S "$1" 2>/dev/null | grep -q '\.symtab'; }

echo "cmake --install into a temporary prefix"
if ! cmake --install "$build" --prefix "$prefix" --strip >"$E2E_WORK/install.log" 2>&1; then
  fail "cmake --install failed: $(tail -n 5 "$E2E_WORK/install.log")"
  finish
fi
while read -r path mode; do
  if [[ -f "$prefix/$path" ]]; then
    check_equal "$path: installed with mode $mode" "$mode" "$(stat -c %a "$prefix/$path")"
  else
    fail "$path: not installed"
  fi
done <<'FILES'
bin/rhythmate 755
share/man/man1/rhythmate.1 644
share/doc/rhythmate/README.md 644
share/doc/rhythmate/copyright 644
share/applications/rhythmate.desktop 644
FILES
check "the installed binary is stripped" stripped "$prefix/bin/rhythmate"
check_equal "the installed binary runs" "$("$RHYTHMATE_BIN" --version)" \
  "$("$prefix/bin/rhythmate" --version 2>&1)"

echo "the manual page"
rendered="$E2E_WORK/man.txt"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" >"$rendered" 2>"$E2E_WORK/man.err"
check_equal "man -l renders it without warnings" "" "$(cat "$E2E_WORK/man.err")"
check_equal "groff finds nothing to warn about" "" "$(groff -man -Tutf8 -ww -z "$man_page" 2>&1)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT "EXIT STATUS" EXAMPLES; do
  check "section $section" grep -qx "$section" "$rendered"
done
# Every option --help names, long and short, is described.
options="$("$RHYTHMATE_BIN" --help | grep -oE -- '(^|[ [|])--?[a-zA-Z][a-z-]*' | grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u)"
check "--help names options" test "$(wc -l <<<"$options")" -ge 15
for option in $options; do
  check "the option $option is described" grep -qE -- "^ +([^ ]+, )?$option([=[ ,]|$)" "$rendered"
done
for key in SPACE Home End PgUp PgDn Up Down Left Right "keypad 5" S A R F1 F2 F3 F4 F8 F9 F10 \
  ">, <" "., ," "0 .. 9" "=" B "+, -" "{, }" "ESC, then Q" "ESC, then Ctrl+P" \
  "ESC, then Ctrl+U" "ESC, then Ctrl+C" Ctrl+C; do
  check "the key $key is described" grep -qE -- "^ +([^ ]+, )?$(escaped "$key")([ ,]|$)" "$rendered"
done
# Every key the README's key table names is one the manual page describes.
readme_keys="$(python3 - "$E2E_ROOT/README.md" "$man_page" <<'PY'
import re, sys
readme, page = (open(path, encoding="utf-8").read() for path in sys.argv[1:3])
table = re.search(r"^\| key \| action \|\n\|[- |]+\|\n((?:\|.*\n)+)", readme, re.M)
keys = page[page.index("\n.SH KEYS\n"):page.index("\n.SH ENVIRONMENT\n")]
# The tags of the KEYS section: the line after each .TP, without its font changes, split
# into the keys it names.
tags = set()
for tag in re.findall(r"^\.TP\n\.B (.*)$", keys, re.M):
    tag = re.sub(r"\\f[BIRP]", "", tag).replace("\\-", "-")
    tags.update(t.strip() for t in re.split(r",|\bthen\b|\.\.", tag))
for row in (table.group(1).splitlines() if table else []):
    column = row.split("|")[1]
    for word in re.split(r"[\s,/]+|\.\.", column.replace("`", " ")):
        if word and word not in ("keypad", "cursor", "keys", "then") and word not in tags:
            print(word)
print("rows:", len(table.group(1).splitlines()) if table else 0)
PY
)"
check "the README's key table is found" grep -qE '^rows: [1-9][0-9]*$' <<<"$readme_keys"
check_equal "the README's keys the manual page lacks" "" "$(grep -v '^rows:' <<<"$readme_keys")"
for variable in PULSE_SINK JACK_DEFAULT_SERVER TERM "LANG, LC_ALL, LC_CTYPE"; do
  check "the variable $variable is described" grep -qE -- "^ +$variable( |$)" "$rendered"
done
for status in 0 1 2 130; do
  check "the exit status $status is described" grep -qE -- "^ +$status +[A-Z]" "$rendered"
done

echo "the desktop entry"
desktop="$prefix/share/applications/rhythmate.desktop"
check "it opens a terminal" grep -qx 'Terminal=true' "$desktop"
check "it starts the program" grep -qx 'Exec=rhythmate' "$desktop"
check "its categories" grep -qx 'Categories=AudioVideo;Audio;Music;' "$desktop"
if command -v desktop-file-validate >/dev/null; then
  check_equal "desktop-file-validate finds nothing" "" "$(desktop-file-validate "$desktop" 2>&1)"
else
  fail "desktop-file-validate is missing (package desktop-file-utils)"
fi

echo "cpack -G DEB"
if ! (cd "$build" && cpack -G DEB -B "$E2E_WORK/package") >"$E2E_WORK/cpack.log" 2>&1; then
  fail "cpack failed: $(tail -n 5 "$E2E_WORK/cpack.log")"
  finish
fi
deb="$(ls "$E2E_WORK"/package/rhythmate_*.deb 2>/dev/null | head -n 1)"
if [[ -z "$deb" ]]; then
  fail "no .deb in $E2E_WORK/package"
  finish
fi
contents="$(dpkg-deb -c "$deb" | awk '{ print $6 }')"
for path in usr/bin/rhythmate usr/share/man/man1/rhythmate.1 usr/share/doc/rhythmate/README.md \
  usr/share/doc/rhythmate/copyright usr/share/applications/rhythmate.desktop; do
  check "the package holds /$path" grep -qx "./$path" <<<"$contents"
done
check_equal "nothing outside /usr" "" "$(grep -v '^\./usr/' <<<"$contents" | grep -vx './')"
check_equal "the package's name" rhythmate "$(dpkg-deb -f "$deb" Package)"
check_equal "its version" "$("$RHYTHMATE_BIN" --version | grep -oE '[0-9]+\.[0-9]+' | head -n 1 | sed 's/\.0*\([0-9]\)/.\1/')" \
  "$(dpkg-deb -f "$deb" Version)"
check_equal "its section" sound "$(dpkg-deb -f "$deb" Section)"
depends="$(dpkg-deb -f "$deb" Depends)"
# The dependencies come from the libraries the binary links, with their versions.
for library in libc6 libncursesw6 librtaudio6 libstdc++6; do
  check "it depends on $library ($depends)" grep -qE "(^|, )$(escaped "$library") \(>= [^)]+\)" <<<"$depends"
done
dpkg-deb -x "$deb" "$E2E_WORK/unpacked"
check "the packaged binary is stripped" stripped "$E2E_WORK/unpacked/usr/bin/rhythmate"
check "the packaged binary runs" bash -c '"$1" --version >/dev/null' _ "$E2E_WORK/unpacked/usr/bin/rhythmate"

finish
