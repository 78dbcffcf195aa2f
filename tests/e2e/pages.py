#!/usr/bin/env python3
"""Judges one capture of the 40-column screen (25 lines of 40 characters) as a page.

  pages.py PAGE FILE [--tempo 120] [--rhythm "4 4 4 4"]

PAGE is help, rhythm, dos, info, blink, metronome or main. Exit status: 2 when the page is
not on the screen (its marker row is missing: not switched yet), 0 when the page is there
and whole, 1 when it is there but some rows are wrong or missing (the differences are
printed). The rhythm page is judged for a one-line bar of beats with accents on.
"""

import argparse
import re
import sys

W = 40

HELP = [
    None,  # row 1: version
    None,  # row 2: maker's line and date
    "══PAGES═════════════════════════════════",
    "F8: Blinking screen page  \\ with CGA",
    "F2: moving Rhythm page    ─ compatible",
    "F3: 'DOS' page, sound off / screen only;",
    "F4: Info page on author   \\ with CGA and",
    "F9: Metronome pages       / 40x25 screen",
    "F10: Main page (from any other page)",
    "═══TOGGLES═══════════╦═════ACTIONS══════",
    "SPACE: start/finish/ ║ ESC Q: quit",
    "       /reset/cancel ║",
    "S: sound on/off      ║ R)hythm change",
    "+|-:statistics on/off╚══════════════════",
    "A: accent 1st and negative beats on/off",
    "",
    "T: tap tempo (2+ taps, under 2 s apart)",
    "<|>: auto-decr./incr. tempo;   >|<: stop",
    "=|0..9|B: (re)set/add de/incr. /bar/beat",
    "",
    "Numeric keypad/cursor keys: tempo change",
    "Home│ Up │PgUp: x2│ +10│x1½  ) crotchets",
    "Left│ '5'│Rght: -1│=120│+1   ) per",
    "End │Down│PgDn: /2│ -10│/1½  ) minute",
]
HELP_PATTERNS = {
    1: r"HELP  ═─ RHYTHMATE version .{4} ─═  HELP",
    2: r"PAGE  .{20}\d\d/\d\d-\d\d  PAGE",
}

PICTURE = [
    r"F1 : Help│         /\        │Key: Tempo",
    r"F9 : Back│        /  \       │PgUp:/1.19",
    r"F10: Main│       /____\      │PgDn:x1.19",
    r"─────────┘      //-32-\\     └──────────",
    r"               // -||- \\",
    r"              //  -||-45\\",
    r"             //   -||-   \\    ┌────────",
    r"            //  64-||-    \\   │TempoKey",
    r"           //     -||-     \\  │Home:/2",
    r"          //      -||-90    \\ │  Up:-10",
    r"         //       -||-       \\│  Dn:+10",
    r"        //     128-||-        \\End :*2",
    r"       //         -||-         \\───────",
    r"      //          -||-180       \\",
    r"     //           -||-           \\",
    r"    //_________255-||-____________\\",
    r"   /--------------------------------\ ",
    r"  / ▐▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▌ \ ",
    None,  # row 19: version
    None,  # row 20: maker's line and date
    r" │  ▐▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▌  │",
    r" ╘════════════════════════════════════╛",
    r"    SPACE: START/FINISH/RESET/CANCEL   ",
    r"    Tempo: 120 crotchets per minute.",
]
PICTURE_PATTERNS = {
    19: r" /  ▐ ═─ RHYTHMATE version .{4} ─═ ▌  \\",
    20: r" │  ▐ .{20}\d\d/\d\d-\d\d ▌  │",
}
LEFT_ROD = [" \\\\ "] * 5 + [" \\\\/", "/\\\\ "] + [" \\\\ "] * 4 + ["_\\\\5"]
RIGHT_ROD = [" // ", " // ", " //─", " //e", " //H", "\\//│", " //\\",
             " // ", " // ", "0// ", " // ", "_//_"]

MAIN = {
    3: "══PAGES═════════════════════════════════",
    4: "F1: Help  F8: Blink page  \\ with CGA    ",
    5: "F2: moving Rhythm page    ─ compatible  ",
    6: "F3: 'DOS' page, sound off / screen only;",
    7: "F4: Info page on author   \\ with CGA and",
    8: "F9: Metronome pages       / 40x25 screen",
    9: "F10:this Main page (from any other page)",
    10: "═══TOGGLES══╦═STATUS═╦═════ACTIONS══════",
}


def pad(text):
    return (text or "").ljust(W)[:W]


def put(rows, row, column, text):
    line = rows[row - 1]
    rows[row - 1] = line[: column - 1] + text + line[column - 1 + len(text):]


def weight_row(tempo):
    return 1 + sum(tempo > t for t in (38, 45, 54, 64, 76, 90, 107, 127, 151, 180, 214))


def metronome_pages(tempo):
    """The Left, Middle and Right pages as the rod and weight leave them."""
    w = weight_row(tempo)
    pages = {}
    for side in ("left", "middle", "right"):
        rows = [pad(line) for line in PICTURE]
        if side == "middle":
            for r in range(1, 14):
                put(rows, r + 3, 19, "-││-")
            put(rows, w + 3, 19, "▐██▌")
            put(rows, w + 4, 19, "▐██▌")
        else:
            rod = LEFT_ROD if side == "left" else RIGHT_ROD
            column = (lambda r: r + 3) if side == "left" else (lambda r: 35 - r)
            for r in range(1, 13):
                put(rows, r + 4, column(r), rod[r - 1])
            weight_column = w + 4 if side == "left" else 35 - w
            put(rows, w + 4, weight_column, "███")
            if w < 12:
                put(rows, w + 5, weight_column, "███")
        put(rows, 24, 12, f"{tempo:3d}")
        pages[side] = rows
    return pages


def compare(screen, expected, patterns=None, rows=None):
    """Differences between the screen rows and the expected rows (1-based dict or list)."""
    patterns = patterns or {}
    problems = []
    items = expected.items() if isinstance(expected, dict) else enumerate(expected, 1)
    for row, want in items:
        if rows is not None and row not in rows:
            continue
        got = screen[row - 1]
        if row in patterns:
            if not re.fullmatch(patterns[row], got.rstrip()) and not re.fullmatch(
                    patterns[row], got):
                problems.append(f"row {row}: '{got}' does not match /{patterns[row]}/")
        elif want is not None and got != pad(want):
            problems.append(f"row {row}: '{got}', expected '{pad(want)}'")
    return problems


def judge(page, screen, tempo, rhythm):
    """(marker seen, problems)."""
    blank = " " * W
    if page == "help":
        return screen[0].startswith("HELP  ═─"), compare(screen, HELP, HELP_PATTERNS)
    if page == "main":
        problems = compare(screen, MAIN)
        if screen[23][12:22] != "║PENDULUM║":
            problems.append(f"row 24: '{screen[23]}' lacks the pendulum box")
        return screen[9] == MAIN[10], problems
    if page == "dos":
        seen = screen[0].startswith("C:\\>")
        problems = compare(screen, {1: "C:\\>_"})
        problems += [f"row {n}: '{screen[n - 1]}' is not blank"
                     for n in range(2, 26) if screen[n - 1] != blank]
        return seen, problems
    if page == "info":
        seen = screen[1] == "─" * 19 + "┬" + "─" * 20
        problems = []
        if not screen[0].strip():
            problems.append("row 1: no heading")
        for n in list(range(3, 20)) + [21, 22, 23]:
            if screen[n - 1][19] != "│":
                problems.append(f"row {n}: '{screen[n - 1]}' lacks the bar in column 20")
        if screen[19] != "═" * 19 + "│" + "═" * 20:
            problems.append(f"row 20: '{screen[19]}' is not the double rule")
        if not screen[23].strip():
            problems.append("row 24: no closing line")
        return seen, problems
    if page == "blink":
        seen = screen[13][15:25] == f"Tempo: {tempo:3d}"
        problems = []
        if not re.fullmatch(r"Bars?: *\d+ *", screen[11][15:]):
            problems.append(f"row 12: '{screen[11]}' lacks the bar number at column 16")
        if not re.fullmatch(r"Beats?: +\d+ *", screen[12][15:]):
            problems.append(f"row 13: '{screen[12]}' lacks the beat number at column 16")
        if screen[13][15:].rstrip() != f"Tempo: {tempo:3d}":
            problems.append(f"row 14: '{screen[13]}', expected the tempo at column 16")
        for n in list(range(1, 12)) + list(range(15, 25)):
            if screen[n - 1] != blank:
                problems.append(f"row {n}: '{screen[n - 1]}' is not blank")
        for n in (12, 13, 14):
            if screen[n - 1][:15].strip():
                problems.append(f"row {n}: '{screen[n - 1]}' has text left of column 16")
        return seen, problems
    if page == "metronome":
        seen = screen[0].startswith("F1 : Help│")
        best = None
        for side, rows in metronome_pages(tempo).items():
            problems = compare(screen, rows[:24], PICTURE_PATTERNS)
            if best is None or len(problems) < len(best[1]):
                best = (side, problems)
        side, problems = best
        return seen, [f"(nearest: the {side} page) {p}" for p in problems]
    if page == "rhythm":
        beats = [int(x) for x in rhythm.split()]
        labels = [str(b) for b in beats]
        numbers = "Beat number:"
        lengths = "Beat length:"
        for i, label in enumerate(labels, 1):
            numbers += " " + str(i % 10).ljust(len(label))
            lengths += " " + label
        length = sum(abs(b) for b in beats)
        unit = 4 if length % 4 == 0 else 2 if length % 2 == 0 else 1
        signature = f"{length // unit}/{16 // unit}"
        row1 = pad("F1: Help ║TimeSign: " + signature)
        put_rows = [row1]
        put(put_rows, 1, 31, f"Beats: {len(beats):3d}")
        expected = {
            1: put_rows[0],
            3: "═════════╩══════════════════════════════",
            4: numbers,
            5: lengths,
            6: "═" * W,
            9: "  (Accented beats displayed brightly)",
            12: "(Auto-changing tempo displayed brightly)",
            15: "    (Tempo in crotchets per minute)",
            18: "         (Beat length in 16ths)",
            21: "Rest of page reserved for more beats/bar",
            24: "    SPACE: START/FINISH/RESET/CANCEL",
        }
        for n in (7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23):
            expected[n] = ""
        problems = compare(screen, expected)
        head = f"F10:Main ║Tempo: {tempo:3d}"
        if not screen[1].startswith(head):
            problems.append(f"row 2: '{screen[1]}', expected '{head}' first")
        return screen[3].startswith("Beat number:"), problems
    raise SystemExit(f"unknown page {page}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("file")
    parser.add_argument("--tempo", type=int, default=120)
    parser.add_argument("--rhythm", default="4 4 4 4")
    args = parser.parse_args()
    with open(args.file, encoding="utf-8") as f:
        screen = [pad(line.rstrip("\n")) for line in f]
    screen += [" " * W] * (25 - len(screen))
    seen, problems = judge(args.page, screen, args.tempo, args.rhythm)
    if not seen:
        return 2
    for p in problems:
        print(f"    {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
