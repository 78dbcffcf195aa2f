#!/usr/bin/env bash
# Installation and the Debian package, from an existing build directory: `cmake --install`
# into a temporary prefix puts every file where a user looks for it, the manual page renders
# without warnings and names every option the program knows, the binary is hardened, and
# `cpack -G DEB` makes a package with those files, a stripped binary, dependencies read from
# its libraries, a changelog made from NEWS and the maintainer the packager named (refusing
# to make one without), which lintian, where it is installed, finds no error in.
#   tests/install/install_test.sh [BUILD_DIR]   (default build; the program must be built)
set -uo pipefail
source "$(dirname "$0")/../e2e/lib.sh"
build="$(cd "${1:-$E2E_ROOT/build}" && pwd)"
RHYTHMATE_BIN="$build/rhythmate"
require_binary

prefix="$E2E_WORK/prefix"
man_page="$prefix/share/man/man1/rhythmate.1.gz"
man_source="$E2E_WORK/rhythmate.1"

# The text as an extended regular expression that matches only itself.
escaped() { sed 's/[][\.*^$+{}()|?]/\\&/g' <<<"$1"; }

# True when the ELF file has no symbol table left, nor the compiler's notes (as Debian strips).
stripped() { ! readelf -S "$1" 2>/dev/null | grep -qE '\.(symtab|comment)( |$)'; }

# True when the file is compressed as Debian compresses: gzip -9n, no name or time inside.
debian_gzip() { cmp -s "$1" <(gzip -dc "$1" | gzip -9n); }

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
share/man/man1/rhythmate.1.gz 644
share/doc/rhythmate/README.md 644
share/doc/rhythmate/copyright 644
share/applications/rhythmate.desktop 644
share/icons/hicolor/scalable/apps/rhythmate.svg 644
FILES
check "the installed binary is stripped" stripped "$prefix/bin/rhythmate"
check_equal "the installed binary runs" "$("$RHYTHMATE_BIN" --version)" \
  "$("$prefix/bin/rhythmate" --version 2>&1)"

echo "the hardening, as Debian builds its packages"
program_headers="$(readelf -lW "$RHYTHMATE_BIN")"
dynamic="$(readelf -dW "$RHYTHMATE_BIN")"
imports="$(readelf --dyn-syms -W "$RHYTHMATE_BIN" | awk '$7 == "UND" { print $8 }')"
full_relro() { grep -q GNU_RELRO <<<"$program_headers" && grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic"; }
check "symbols bound at start, then read-only (GNU_RELRO and BIND_NOW)" full_relro
check "a position-independent executable" grep -qE 'FLAGS_1.*PIE' <<<"$dynamic"
check "the stack protector" grep -q '^__stack_chk_fail' <<<"$imports"
check "fortified libc calls" grep -qE '^__[a-z_]+_chk(@|$)' <<<"$imports"

echo "the manual page"
check "it is compressed with gzip -9n" debian_gzip "$man_page"
check "it is the source's page" cmp -s <(gzip -dc "$man_page") "$E2E_ROOT/packaging/rhythmate.1"
gzip -dc "$man_page" >"$man_source"
rendered="$E2E_WORK/man.txt"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" >"$rendered" 2>"$E2E_WORK/man.err"
check_equal "man -l renders it without warnings" "" "$(cat "$E2E_WORK/man.err")"
check_equal "groff finds nothing to warn about" "" "$(groff -man -Tutf8 -ww -z "$man_source" 2>&1)"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES \
  "SEE ALSO"; do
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
readme_keys="$(python3 - "$E2E_ROOT/README.md" "$man_source" <<'PY'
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
for variable in PULSE_SINK JACK_DEFAULT_SERVER TERM "LANG, LC_ALL, LC_CTYPE" \
  "XDG_CONFIG_HOME, HOME"; do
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
check "it names the icon" grep -qx 'Icon=rhythmate' "$desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/rhythmate.svg"
check "the icon is an SVG picture with a view box" python3 -c '
import sys, xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
sys.exit(root.tag != "{http://www.w3.org/2000/svg}svg" or len(root.get("viewBox", "").split()) != 4)' "$icon"
if command -v desktop-file-validate >/dev/null; then
  check_equal "desktop-file-validate finds nothing" "" "$(desktop-file-validate "$desktop" 2>&1)"
else
  fail "desktop-file-validate is missing (package desktop-file-utils)"
fi

echo "cpack -G DEB"
# package_with MAINTAINER DIR: cpack -G DEB into DIR with the maintainer given (none: the
# build's own), its output in DIR.log.
package_with() {
  local -a contact=()
  [[ -n "$1" ]] && contact=(-D "CPACK_PACKAGE_CONTACT=$1")
  (cd "$build" && cpack -G DEB -B "$2" "${contact[@]}") >"$2.log" 2>&1
}
# A package needs a maintainer who can be written to: without one it is refused, naming the
# variable that sets it.
maintainer="$(sed -n 's/^RHYTHMATE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")"
refused=0
while IFS= read -r bad; do
  refused=$((refused + 1))
  if [[ -z "$bad" && -n "$maintainer" ]]; then
    continue  # this build names one
  elif package_with "$bad" "$E2E_WORK/refused$refused"; then
    fail "a package with the maintainer '$bad' was made"
  else
    check "the maintainer '$bad' is refused, naming RHYTHMATE_MAINTAINER" \
      grep -q 'RHYTHMATE_MAINTAINER="' "$E2E_WORK/refused$refused.log"
    check_equal "no package for the maintainer '$bad'" "" \
      "$(ls "$E2E_WORK/refused$refused"/*.deb 2>/dev/null)"
  fi
done <<'MAINTAINERS'

The RHYTHMATE developers
The RHYTHMATE developers <rhythmate@localhost>
<packager@example.org>
MAINTAINERS
given=""
if [[ -z "$maintainer" ]]; then
  maintainer="RHYTHMATE install test <install-test@example.org>"
  given="$maintainer"
fi
if ! package_with "$given" "$E2E_WORK/package"; then
  fail "cpack failed: $(tail -n 5 "$E2E_WORK/package.log")"
  finish
fi
deb="$(ls "$E2E_WORK"/package/rhythmate_*.deb 2>/dev/null | head -n 1)"
if [[ -z "$deb" ]]; then
  fail "no .deb in $E2E_WORK/package"
  finish
fi
contents="$(dpkg-deb -c "$deb" | awk '{ print $6 }')"
for path in usr/bin/rhythmate usr/share/man/man1/rhythmate.1.gz usr/share/doc/rhythmate/README.md \
  usr/share/doc/rhythmate/copyright usr/share/doc/rhythmate/changelog.gz \
  usr/share/applications/rhythmate.desktop usr/share/icons/hicolor/scalable/apps/rhythmate.svg; do
  check "the package holds /$path" grep -qx "./$path" <<<"$contents"
done
check_equal "nothing outside /usr" "" "$(grep -v '^\./usr/' <<<"$contents" | grep -vx './')"
check_equal "the package's name" rhythmate "$(dpkg-deb -f "$deb" Package)"
check_equal "its version" "$("$RHYTHMATE_BIN" --version | grep -oE '[0-9]+\.[0-9]+' | head -n 1 | sed 's/\.0*\([0-9]\)/.\1/')" \
  "$(dpkg-deb -f "$deb" Version)"
check_equal "its section" sound "$(dpkg-deb -f "$deb" Section)"
check_equal "its maintainer" "$maintainer" "$(dpkg-deb -f "$deb" Maintainer)"
depends="$(dpkg-deb -f "$deb" Depends)"
# The dependencies come from the libraries the binary links, with their versions.
# (RtAudio's library is named by its ABI: librtaudio6 on Debian 12, librtaudio7 on 13;
# libsndfile's, which writes the FLAC tracks, is libsndfile1 on both.)
for library in libc6 libncursesw6 'librtaudio[0-9]+' libsndfile1 'libstdc\+\+6'; do
  check "it depends on ${library//\\/} ($depends)" grep -qE "(^|, )$library \(>= [^)]+\)" <<<"$depends"
done
dpkg-deb -x "$deb" "$E2E_WORK/unpacked"
check "the packaged binary is stripped" stripped "$E2E_WORK/unpacked/usr/bin/rhythmate"
check "the packaged binary runs" bash -c '"$1" --version >/dev/null' _ "$E2E_WORK/unpacked/usr/bin/rhythmate"

echo "the package's changelog"
changelog="$E2E_WORK/unpacked/usr/share/doc/rhythmate/changelog.gz"
check "it is compressed with gzip -9n" debian_gzip "$changelog"
gzip -dc "$changelog" >"$E2E_WORK/changelog"
parsed="$(dpkg-parsechangelog -l "$E2E_WORK/changelog" 2>&1)"
field() { sed -n "s/^$1: //p" <<<"$parsed"; }
check_equal "its newest entry is the package's version" "$(dpkg-deb -f "$deb" Version)" "$(field Version)"
check_equal "it is signed by the maintainer" "$maintainer" "$(field Maintainer)"
check_equal "its newest entry is dated as NEWS dates it" \
  "$(sed -nE '0,/^rhythmate [^ ]+ \(([0-9-]+)\)$/s//\1/p' "$E2E_ROOT/NEWS")" \
  "$(date -u -d "$(field Date)" +%F 2>/dev/null)"
# Every change NEWS names for a release is in its entry, word for word.
check_equal "the changes of NEWS, as NEWS has them" \
  "$(sed -n '/^  \* /,$p' "$E2E_ROOT/NEWS" | grep -E '^  ')" \
  "$(grep -E '^  [^-]' "$E2E_WORK/changelog")"

echo "lintian"
if command -v lintian >/dev/null; then
  # Every tag, the informational and pedantic ones too, for the log; errors and hardening
  # tags fail.
  lintian --display-info --display-experimental --pedantic "$deb" >"$E2E_WORK/lintian.txt" 2>"$E2E_WORK/lintian.err"
  echo "lintian $(lintian --version | grep -oE '[0-9][^ ]*'), every tag:"
  if [[ -s "$E2E_WORK/lintian.txt" ]]; then sed 's/^/    /' "$E2E_WORK/lintian.txt"; else echo "    (none)"; fi
  check_equal "lintian ran" "" "$(grep -v 'root privileges' "$E2E_WORK/lintian.err")"
  check_equal "lintian's errors" "" "$(grep '^E: ' "$E2E_WORK/lintian.txt")"
  check_equal "lintian's hardening tags" "" "$(grep -E '^[A-Z]: [^ ]+: hardening-' "$E2E_WORK/lintian.txt")"
else
  echo "  skipped: lintian is not installed (apt-get install lintian)"
fi

finish
