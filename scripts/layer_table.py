#!/usr/bin/env python3
"""Checks that every #include of src/ runs down the layers.

  frame/                                  the top of the program
  rhythm/ engine/ beat_pages/ supervision/ main_pages/   the subsystems
  core/                                   what every subsystem shares
  platform/                               the emulated PC and its ports
  host/                                   the real or simulated machine behind the ports:
    host/terminal/ host/sound/ host/sim/ host/render/   its roles, by folder
    host/ (top)                           what the roles share, and terminal_host

A folder may include itself and the folders named for it below. The subsystems may call
each other only where the design makes them, and so may the host's roles; those arrows are
listed one by one, so a new one is a decision, not an accident. Prints each forbidden arrow
and exits 1 when there is one.
"""
import pathlib
import re
import sys

SUBSYSTEMS = {"rhythm", "engine", "beat_pages", "supervision", "main_pages"}

# The host's roles, each a folder of host/: the terminal (screen, keys, the sleep on it and
# its restore), the sound (devices, streams, the paced sinks, the WAV recording), the
# simulated host, and a practice track rendered on it.
HOST_ROLES = {"host/terminal", "host/sound", "host/sim", "host/render"}
# At host/'s top beside what the roles share (the options, the output files, the trace, the
# signals, the machine's clocks), the host of a real run puts the terminal and the sound
# together; it is a layer of its own, so nothing else at the top reaches into a role.
REAL_RUN_HOST = "terminal_host"

ALLOWED = {
    "main.cpp": {"frame", "host", "platform", f"host/{REAL_RUN_HOST}"} | HOST_ROLES,
    "frame": {"frame", "core", "platform"} | SUBSYSTEMS,
    "core": {"core", "platform"},
    "platform": {"platform"},
    "host": {"host", "platform"},
    f"host/{REAL_RUN_HOST}": {f"host/{REAL_RUN_HOST}", "host", "platform",
                              "host/terminal", "host/sound"},
}
for subsystem in SUBSYSTEMS:
    ALLOWED[subsystem] = {subsystem, "core", "platform"}
for role in HOST_ROLES:
    ALLOWED[role] = {role, "host", "platform"}

# The cross-calls between subsystems that the design makes: (from, to), each with its reason.
# The pages draw their own fields from the state in core/: the owners of a value mark its
# fields due in core/due_fields.h, and the drawer frame/ installs draws them, so no subsystem
# calls a page folder.
SUBSYSTEM_CALLS = {
    # A bar start feeds the statistics and the load supervision; the tempo keys ask the
    # keyboard guard whether another key already waits.
    ("engine", "supervision"),
    # The statistics and the supervision read and steer the tempo and the run.
    ("supervision", "engine"),
}

# The calls between the host's roles that the design makes: (from, to), each with its reason.
HOST_CALLS = {
    # The simulated host falls back on the silent sink as the real one does, and types its
    # scripted characters as the terminal's keys decode them.
    ("host/sim", "host/sound"),
    ("host/sim", "host/terminal"),
    # A track runs the whole program on the simulated host, presses its keys and types its
    # answers as the terminal's keys decode them, and writes the WAV layout the recording
    # writes, so the two files hold the same bytes for the same sound.
    ("host/render", "host/sim"),
    ("host/render", "host/terminal"),
    ("host/render", "host/sound"),
}

# Arrows that must never be allowed. The sound runs on threads of its own, needs of the
# signals only the job-control hold and the stop timing (host/signals.h), and wakes the
# program through the PC's waiter port; the terminal takes its notes from the PC too. Neither
# knows the other, so the simulated host takes the sound without a terminal.
NEVER = {
    ("host/sound", "host/terminal"),
    ("host/terminal", "host/sound"),
}
for source, target in NEVER:
    assert target not in ALLOWED[source] and (source, target) not in HOST_CALLS, (source, target)

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of_parts(parts) -> str:
    """The layer of a path under src/, given as its parts: the folder, a host role's folder,
    host/'s real-run host, or the name of a file at src/'s top."""
    if len(parts) == 1:
        return parts[0]
    if parts[0] == "host":
        if len(parts) > 2:
            return f"host/{parts[1]}"
        if pathlib.PurePosixPath(parts[1]).stem == REAL_RUN_HOST:
            return f"host/{REAL_RUN_HOST}"
    return parts[0]


def layer_of(path: pathlib.Path, src: pathlib.Path) -> str:
    return layer_of_parts(path.relative_to(src).parts)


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
            target = layer_of_parts(pathlib.PurePosixPath(match.group(1)).parts)
            if (target in allowed or (source, target) in SUBSYSTEM_CALLS
                    or (source, target) in HOST_CALLS):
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
