#!/usr/bin/env python3
"""Checks that every #include of src/ runs down the layers.

  frame/                                  the top of the program
  rhythm/ engine/ display/ supervision/ pages/   the subsystems
  core/                                   what every subsystem shares
  platform/                               the emulated PC and its ports
  host/                                   the real or simulated machine behind the ports

A folder may include itself and the folders named for it below. The subsystems may call
each other only where the design makes them; those arrows are listed one by one, so a new
one is a decision, not an accident. Prints each forbidden arrow and exits 1 when there is one.
"""
import pathlib
import re
import sys

SUBSYSTEMS = {"rhythm", "engine", "display", "supervision", "pages"}

ALLOWED = {
    "main.cpp": {"frame", "host", "platform"},
    "frame": {"frame", "core", "platform"} | SUBSYSTEMS,
    "core": {"core", "platform"},
    "platform": {"platform"},
    "host": {"host", "platform"},
}
for subsystem in SUBSYSTEMS:
    ALLOWED[subsystem] = {subsystem, "core", "platform"}

# The cross-calls between subsystems that the design makes: (from, to), each with its reason.
# The pages draw their own fields from the state in core/, so the arrows into pages/ are
# the owners of a value asking for its field to be redrawn.
SUBSYSTEM_CALLS = {
    # A beat lights the Rhythm page, the pendulum and the Blink page; a tempo change redraws
    # the tempo fields of the Rhythm, Blink and Metronome pages.
    ("engine", "display"),
    # A bar start feeds the statistics and the load supervision; the tempo keys ask the
    # keyboard guard whether another key already waits.
    ("engine", "supervision"),
    # The run state, the tempo and the automatic change redraw their Main page fields.
    ("engine", "pages"),
    # The statistics and the supervision read and steer the tempo and the run.
    ("supervision", "engine"),
    # They redraw the statistics box and the run-state panel and rotate the standard lines.
    ("supervision", "pages"),
    # The Rhythm page's tempo field picture and one-beat colour, used on the Main page too.
    ("pages", "display"),
    # The Metronome page redraws the tempo fields as it opens.
    ("display", "engine"),
    # The Rhythm page's head shows the time signature the Main page shows; a beat swings the
    # Main page's small pendulum.
    ("display", "pages"),
    # A new rhythm lays out the Rhythm page and builds the bar score.
    ("rhythm", "display"),
    ("rhythm", "engine"),
    # The accent key redraws the small pendulum and the accent field of the Main page; the
    # bar picture starts the standard rotation.
    ("rhythm", "pages"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path: pathlib.Path, src: pathlib.Path) -> str:
    relative = path.relative_to(src)
    return relative.parts[0] if len(relative.parts) > 1 else relative.name


def forbidden_arrows(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        source = layer_of(path, src)
        allowed = ALLOWED.get(source)
        if allowed is None:
            yield f"{path.relative_to(src)}: folder {source}/ is not in the layer table"
            continue
        for number, line in enumerate(path.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1).split("/")[0]
            if target in allowed or (source, target) in SUBSYSTEM_CALLS:
                continue
            yield f"{path.relative_to(src)}:{number}: {source} may not include {match.group(1)}"


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = list(forbidden_arrows(src))
    for problem in problems:
        print(problem)
    if problems:
        print(f"layer check: {len(problems)} include(s) against the layers")
        return 1
    print("layer check: every include runs down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
