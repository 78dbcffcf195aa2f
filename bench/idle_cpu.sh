#!/usr/bin/env bash
# How quiet the metronome is: the real binary in a tmux pane with --audio=none, measured for
# a while (10 s by default) in each of these places:
#   the video-type question, the Main page before SPACE, the Main page playing 4 4 4 4 at
#   120 and at 240, the Metronome page and the Blink page playing at 120.
# For each it prints
#   - CPU: the process's CPU seconds per wall second (from /proc/PID/stat),
#   - wake-ups per second: the voluntary context switches of all its threads (each sleep
#     that ended), from /proc/PID/task/*/status, and apart for the program thread and the
#     sound thread,
#   - the CPU time per wake-up: what one sleep, wake-up and the work after it cost (on a
#     virtual machine the sleep and wake-up alone can cost tens of microseconds),
#   - screen flushes per second: the program's writes (/proc/PID/io; with --audio=none
#     nothing else writes: each flush is one write),
#   - bytes written to the terminal per second (/proc/PID/io),
# all without --trace, which writes a file of its own on every pass. Then the Main page at
# 120 once more with --trace: the same figures with the trace on (flushes from its
# screen-flush events, bytes less what went to the trace), and from the trace the delay
# from each beat's note start to the beat step that follows. Prints figures; asserts nothing.
#   bench/idle_cpu.sh [SECONDS]          RHYTHMATE_BIN=path chooses the binary
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-10}"
source tests/e2e/lib.sh
[[ -x "$RHYTHMATE_BIN" ]] || { echo "no binary at $RHYTHMATE_BIN (run scripts/setup.sh first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }

ticks="$(getconf CLK_TCK)"
trace="$E2E_WORK/trace.tsv"

# One reading of the program: CPU ticks (user + system), voluntary context switches of all
# threads, bytes written, writes, the trace's size, and CLOCK_MONOTONIC in microseconds.
sample() {
  python3 - "$1" "$trace" <<'PY'
import glob, os, sys, time
pid, trace = sys.argv[1:]
stat = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
main, other = 0, 0
for status in glob.glob(f"/proc/{pid}/task/*/status"):
    tid = status.split("/")[4]
    try:
        for line in open(status):
            if line.startswith("voluntary_ctxt_switches:"):
                if tid == pid:
                    main += int(line.split()[1])
                else:
                    other += int(line.split()[1])
    except OSError:
        pass
wchar, syscw = 0, 0
for line in open(f"/proc/{pid}/io"):
    if line.startswith("wchar:"):
        wchar = int(line.split()[1])
    elif line.startswith("syscw:"):
        syscw = int(line.split()[1])
size = os.path.getsize(trace) if os.path.exists(trace) else 0
print(int(stat[11]) + int(stat[12]), main, other, wchar, syscw, size, time.monotonic_ns() // 1000)
PY
}

# measure NAME: samples the running program for the measuring time and prints its figures.
measure() {
  local name="$1" pid c0 s0 o0 w0 n0 z0 t0 c1 s1 o1 w1 n1 z1 t1
  pid="$(program_pid)"
  sleep 1  # let the screen settle after the keys that led here
  read -r c0 s0 o0 w0 n0 z0 t0 < <(sample "$pid")
  sleep "$seconds"
  read -r c1 s1 o1 w1 n1 z1 t1 < <(sample "$pid")
  E2E_WORK="$E2E_WORK" python3 - "$name" "$trace" "$ticks" "$c0" "$c1" "$s0" "$s1" "$o0" "$o1" "$w0" "$w1" "$n0" "$n1" \
    "$z0" "$z1" "$t0" "$t1" <<'PY'
import os, sys
name, trace, ticks = sys.argv[1], sys.argv[2], int(sys.argv[3])
c0, c1, s0, s1, o0, o1, w0, w1, n0, n1, z0, z1, t0, t1 = map(int, sys.argv[4:])
wall = (t1 - t0) / 1e6
if os.path.exists(trace):
    flushes = 0
    with open(trace) as f:
        for line in f:
            fields = line.split("\t")
            if len(fields) > 1 and fields[1] == "screen-flush" and t0 <= int(fields[0]) <= t1:
                flushes += 1
else:
    flushes = n1 - n0
cpu = (c1 - c0) / ticks
terminal = (w1 - w0) - (z1 - z0)
wakes = s1 - s0 + o1 - o0
with open(os.environ["E2E_WORK"] + "/rates", "w") as rates:
    print(f"{wakes / wall:.2f} {flushes / wall:.2f} {terminal / wall:.0f}", file=rates)
print(f"{name:<32} CPU {100 * cpu / wall:5.2f} %  wake-ups {wakes / wall:6.1f}/s "
      f"(program {(s1 - s0) / wall:5.1f}, sound {(o1 - o0) / wall:5.1f})  "
      f"{1e6 * cpu / max(wakes, 1):5.0f} us/wake-up  "
      f"flushes {flushes / wall:5.1f}/s  terminal {terminal / wall:6.0f} B/s")
PY
}

# beat_delays: from the trace, note start to beat step on the Main page at 120.
beat_delays() {
  python3 - "$trace" <<'PY'
import statistics, sys
rate = 48000
notes, steps = [], []
with open(sys.argv[1]) as f:
    for line in f:
        fields = line.rstrip("\n").split("\t")
        if fields[1] == "note-start":
            notes.append((int(fields[0]), int(fields[3])))
        elif fields[1] == "beat-step":
            steps.append(int(fields[0]))
if not notes or len(steps) < 2:
    print("no note starts or beat steps in the trace")
    sys.exit(0)
# The sink renders frame n no earlier than n / rate after its start on the monotonic clock;
# the earliest-logged note gives that start (to within the sink's own lag).
origin = min(t - frame * 1e6 / rate for t, frame in notes)
starts = sorted(origin + frame * 1e6 / rate for _, frame in notes)
delays, i = [], 0
for s in steps[1:]:  # the first beat steps as it is queued
    while i + 1 < len(starts) and starts[i + 1] <= s:
        i += 1
    if starts[i] <= s:
        delays.append((s - starts[i]) / 1000.0)
if delays:
    print(f"{'note start -> beat step (120)':<32} median {statistics.median(delays):.3f} ms, "
          f"max {max(delays):.3f} ms ({len(delays)} beats)")
PY
}

# measure_floor: the machine's own cost of the last place's wake-ups and terminal writes,
# from a program that does nothing else, in a pane of its own.
measure_floor() {
  local floor pid c0 c1 t0 t1
  floor="$(dirname "$RHYTHMATE_BIN")/wake_floor_bench"
  [[ -x "$floor" ]] || { echo "no $floor: the floor is not measured"; return; }
  read -r wakes writes bytes <"$E2E_WORK/rates"
  # A tmux server of its own: a new session on the program's socket could reach that server
  # while it is still going away, and fail.
  local socket="$E2E_SOCKET-floor"
  tmux -L "$socket" -f /dev/null new-session -d -s floor -x 80 -y 25 \
    "$floor" "$wakes" "$writes" "$bytes" || { echo "the floor program did not start"; return; }
  sleep 1
  pid="$(pgrep -x wake_floor_benc | head -n 1)"
  [[ -n "$pid" ]] || { echo "the floor program did not start"; return; }
  c0="$(awk '{ print $14 + $15 }' "/proc/$pid/stat")" t0="$(date +%s%N)"
  sleep "$seconds"
  c1="$(awk '{ print $14 + $15 }' "/proc/$pid/stat")" t1="$(date +%s%N)"
  tmux -L "$socket" -f /dev/null kill-server >/dev/null 2>&1 || true
  python3 -c 'import sys
c0, c1, t0, t1, ticks = map(int, sys.argv[1:6])
name = "  floor: only those wake-ups"
print(f"{name:<32} CPU {100 * (c1 - c0) / ticks / ((t1 - t0) / 1e9):5.2f} %  "
      f"({sys.argv[6]} wake-ups/s, {sys.argv[7]} writes/s, {sys.argv[8]} B/s, nothing else)")' \
    "$c0" "$c1" "$t0" "$t1" "$ticks" "$wakes" "$writes" "$bytes"
}

start_run() {  # start_run TEMPO [OPTION]: the program on the Main page, stopped
  rm -f "$trace"
  start_rhythmate -- --audio=none "${@:2}"
  answer_dialog "" "$1" y || exit 1
}

end_run() {
  send_keys F10  # back to the Main page, where ESC shows the quit prompt
  sleep 0.5
  quit_program || true
  wait_for_end 5 || true
}

echo "each figure over ${seconds} s, --audio=none"

rm -f "$trace"
start_rhythmate -- --audio=none
wait_for_text "Select video type" 10 || { echo "no video-type question" >&2; exit 1; }
measure "video-type question"
send_keys c
wait_for_text "Enter rhythm:" 5
send_keys Enter
wait_for_text "Enter tempo" 5
send_keys Enter
wait_for_text "Accent on (first) beat(s)?" 5
send_keys y
wait_for_text "═STATUS═" 5
measure "Main page before SPACE"
end_run

start_run 120
send_keys Space
wait_for_text "──Run" 5 || { echo "the run did not start" >&2; exit 1; }
measure "Main page, playing at 120"
end_run
measure_floor

start_run 240
send_keys Space
wait_for_text "──Run" 5 || { echo "the run did not start" >&2; exit 1; }
measure "Main page, playing at 240"
end_run

start_run 120
send_keys F9
wait_for_text "Metronome page" 5 || true
send_keys Space
measure "Metronome page, playing at 120"
end_run

start_run 120
send_keys F8
send_keys Space
measure "Blink page, playing at 120"
end_run

start_run 120 --trace="$trace"
send_keys Space
wait_for_text "──Run" 5 || { echo "the run did not start" >&2; exit 1; }
measure "Main page at 120, with --trace"
beat_delays
end_run
