#!/usr/bin/env bash
# How quiet the running metronome is: the real binary in a tmux pane with --audio=none,
# 4 4 4 4 at tempo 120 on the Main page for a while (20 s by default), then
#   - the CPU seconds it used per second of wall time (from /proc/PID/stat), and
#   - from its --trace, the delay from each beat's note start to the beat step that follows:
#     measured from the note's sample frame (where the clock-paced sink put it on the
#     monotonic clock) and from the note-start event itself.
# Prints figures; asserts nothing.
#   bench/idle_cpu.sh [SECONDS]          RHYTHMATE_BIN=path chooses the binary
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
source tests/e2e/lib.sh
[[ -x "$RHYTHMATE_BIN" ]] || { echo "no binary at $RHYTHMATE_BIN (run scripts/setup.sh first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

trace="$E2E_WORK/trace.tsv"
start_rhythmate -- --audio=none --trace="$trace"
answer_dialog "" 120 y || exit 1
send_keys Space
wait_for_text "──Run" 5 || { echo "the run did not start" >&2; exit 1; }

pid="$(program_pid)"
ticks="$(getconf CLK_TCK)"
# The program's CPU ticks (user + system, /proc/PID/stat fields 14 and 15) and the trace's
# clock, CLOCK_MONOTONIC in microseconds, read together.
sample() {
  python3 -c 'import sys, time
stat = open("/proc/" + sys.argv[1] + "/stat").read().rsplit(")", 1)[1].split()
print(int(stat[11]) + int(stat[12]), time.monotonic_ns() // 1000)' "$pid"
}
read -r start_cpu start_us < <(sample)
sleep "$seconds"
read -r end_cpu end_us < <(sample)

quit_program
wait_for_end 5 || true

python3 - "$trace" "$start_cpu" "$end_cpu" "$ticks" "$start_us" "$end_us" <<'PY'
import statistics
import sys

path, c0, c1, ticks, t0, t1 = sys.argv[1:]
t0, t1 = int(t0), int(t1)
cpu = (int(c1) - int(c0)) / int(ticks)
wall = (t1 - t0) / 1e6
print(f"wall time on the Main page, running: {wall:.1f} s")
print(f"CPU time: {cpu:.2f} s, {cpu / wall:.4f} CPU s per wall s ({100 * cpu / wall:.2f} % of one core)")

rate = 48000
notes, steps, flushes = [], [], 0
with open(path) as f:
    for line in f:
        fields = line.rstrip("\n").split("\t")
        t = int(fields[0])
        if fields[1] == "note-start":
            notes.append((t, int(fields[3])))
        elif fields[1] == "beat-step":
            steps.append(t)
        elif fields[1] == "screen-flush" and t0 <= t <= t1:
            flushes += 1
if not notes or not steps:
    print("no note starts or beat steps in the trace")
    sys.exit(0)

# The sink renders frame n no earlier than n / rate after its start on the monotonic clock;
# the earliest-logged note gives that start (to within the sink's own lag).
origin = min(t - frame * 1e6 / rate for t, frame in notes)
frame_times = sorted(origin + frame * 1e6 / rate for _, frame in notes)
event_times = sorted(t for t, _ in notes)


def delays(starts, nearest=False):
    """For each beat step in the measured time, the delay from the latest note start at or
    before it; with nearest, from the closest note start on either side (negative when the
    step was logged first, in the same pass)."""
    out, i = [], 0
    for s in steps:
        while i + 1 < len(starts) and starts[i + 1] <= s:
            i += 1
        if not t0 <= s <= t1:
            continue
        best = starts[i]
        if nearest and i + 1 < len(starts) and abs(starts[i + 1] - s) < abs(best - s):
            best = starts[i + 1]
        if best <= s or nearest:
            out.append((s - best) / 1000.0)
    return out


def report(name, values):
    if values:
        print(f"{name}: median {statistics.median(values):.3f} ms, max {max(values):.3f} ms "
              f"({len(values)} beats)")


print(f"screen flushes: {flushes} ({flushes / wall:.0f} per second)")
report("note start (its sample frame) -> beat step", delays(frame_times))
report("note-start event -> beat step", delays(event_times, nearest=True))
PY
