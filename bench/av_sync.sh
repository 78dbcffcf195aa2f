#!/usr/bin/env bash
# What is heard against what is shown, through a real sound server: a PulseAudio server of
# its own with a null sink, its monitor recorded with parec (each read stamped on
# CLOCK_MONOTONIC), the real binary with --audio=auto --trace in tmux, SPACE pressed. Prints
# SPACE to the first heard click (median of the runs), each beat's screen flush against its
# heard click (median, 95th percentile), the heard intervals against the exact grid, gaps,
# the slips (heard clicks off the exact grid by whole frames of the recording, each with its
# moment and size, and the last click's offset), and the CPU and wake-ups a second of the
# program and of the server while it plays, and of the server at the first question; then
# one take with no recorder: the program's and the server's CPU while it plays (QUIET_SECONDS,
# default 10).
# Recorded samples are timed on the sink's own clock (see monitor_clock in av_sync.py).
# Prints figures; asserts nothing.
#   bench/av_sync.sh [RUNS [SECONDS [RHYTHM [TEMPO]]]]   defaults: 5 runs of 8 s, "4 4 4 4" at 120
#   BUSY=1 bench/av_sync.sh 1 600 "1 1 1 1" 255          a long take with every core kept busy
#   bench/av_sync.sh 100 6                               many short takes: the runs that slipped
#   KEEP=DIR bench/av_sync.sh ...                        keeps the recordings, traces and figures
#   CONTROL=1 bench/av_sync.sh [RUNS [SECONDS]]          the mapping itself, on clicks of its own
#                                                        that the sink's timing reports place
# RHYTHMATE_BIN chooses the binary (default: build/rhythmate).
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
seconds="${2:-8}"
rhythm="${3:-4 4 4 4}"
tempo="${4:-120}"
source tests/e2e/lib.sh
[[ -x "$RHYTHMATE_BIN" ]] || { echo "no binary at $RHYTHMATE_BIN (run scripts/setup.sh first)" >&2; exit 1; }
for tool in tmux pulseaudio parec pactl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

export XDG_RUNTIME_DIR="$E2E_WORK/runtime" HOME="$E2E_WORK"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
E2E_XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
busy_pids=()
# sample FILE NAME PID ...: appends to FILE, for each process, the nanoseconds its threads
# ran, their context switches and CLOCK_MONOTONIC (see av_sync.py sample).
sample() {
  local file="$1"
  shift
  python3 bench/av_sync.py sample "$@" >>"$file"
}
# The sink's configured latency in seconds: how far ahead of its clock it renders.
sink_latency() {
  LC_ALL=C pactl list sinks | sed -n 's/.*configured \([0-9]*\) usec.*/\1/p' | head -n 1 |
    awk '{ printf "%.6f\n", $1 / 1e6 }'
}
recorder=""
stop_all() {
  [[ -n "$recorder" ]] && kill "$recorder" 2>/dev/null && wait "$recorder" 2>/dev/null
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pulseaudio --kill 2>/dev/null || true
}
# KEEP=DIR: the recordings, traces, samples and figures outlive the run, for `av_sync.py run`
# and `summary` to be run on them again.
keep_all() {
  [[ -n "${KEEP:-}" ]] || return 0
  mkdir -p "$KEEP"
  cp "$E2E_WORK"/monitor-* "$E2E_WORK"/trace-* "$E2E_WORK"/run-*.json "$E2E_WORK"/*.txt \
    "$KEEP"/ 2>/dev/null || true
}
trap 'stop_all; keep_all; e2e_cleanup' EXIT

pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
  -L module-native-protocol-unix -L "module-null-sink sink_name=bench rate=48000" \
  >"$E2E_WORK/pulse.log" 2>&1
wait_until 5 pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; exit 1; }
pactl set-default-sink bench
server_pid="$(cat "$XDG_RUNTIME_DIR/pulse/pid")"
rate=48000
# One 16th note is the unit of the rhythm: "4" lasts a quarter, 60/tempo seconds.
beat="$(python3 -c "print(int('${rhythm%% *}'.lstrip('-')) * 15 / $tempo)")"

if [[ "${BUSY:-0}" == 1 ]]; then
  for ((core = 0; core < $(nproc); core++)); do
    (while :; do :; done) &
    busy_pids+=($!)
  done
  echo "every core busy: ${#busy_pids[@]} loops"
fi

if [[ "${CONTROL:-0}" == 1 ]]; then
  # No program: a stream of av_sync.py's own, with the program's buffer sizes, whose clicks
  # the sink's timing reports place on the steady clock, recorded and mapped as a run is.
  echo "av_sync control: $runs run(s) of $seconds s, PulseAudio null sink at $rate Hz"
  for ((run = 1; run <= runs; run++)); do
    raw="$E2E_WORK/monitor-$run.raw"
    stamps="$E2E_WORK/monitor-$run.stamps"
    python3 bench/av_sync.py record "$raw" "$stamps" -- parec -d bench.monitor --raw \
      --format=s16le --rate="$rate" --channels=1 --latency-msec=5 &
    recorder=$!
    python3 bench/av_sync.py control "$seconds" "$E2E_WORK/control-$run.txt" &
    player=$!
    sleep 2
    latency="$(sink_latency)"
    wait "$player"
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
    recorder=""
    echo "run $run (the sink's configured latency: ${latency:-unknown} s):"
    python3 bench/av_sync.py check "$raw" "$stamps" "$E2E_WORK/control-$run.txt" --rate "$rate" \
      --sink-latency "${latency:-0}"
  done
  exit 0
fi

for ((run = 1; run <= runs; run++)); do
  raw="$E2E_WORK/monitor-$run.raw"
  stamps="$E2E_WORK/monitor-$run.stamps"
  trace="$E2E_WORK/trace-$run.tsv"
  samples="$E2E_WORK/samples-$run.txt"
  idle=()
  start_rhythmate -- --audio=auto --trace="$trace"
  wait_for_text "Select video type" 10 || { echo "the first question did not appear" >&2; exit 1; }
  if ((run == 1)); then
    # The server while the program waits at its first question, without the recorder and
    # then with it (the recorder's share of the server's figures while the program plays).
    pid="$(program_pid)"
    sample "$E2E_WORK/idle.txt" server "$server_pid" program "$pid"
    sleep 3
    sample "$E2E_WORK/idle.txt" server "$server_pid" program "$pid"
    idle=(--idle-samples "$E2E_WORK/idle.txt")
  fi
  python3 bench/av_sync.py record "$raw" "$stamps" -- parec -d bench.monitor --raw \
    --format=s16le --rate="$rate" --channels=1 --latency-msec=5 &
  recorder=$!
  if ((run == 1)); then
    sleep 0.5
    sample "$E2E_WORK/idle.txt" server+recorder "$server_pid"
    sleep 2
    sample "$E2E_WORK/idle.txt" server+recorder "$server_pid"
  fi
  answer_dialog "$rhythm" "$tempo" n || exit 1
  # A null sink that had no stream sleeps up to 2 s before it plays a new one (a sound card
  # does not): SPACE comes once the program's stream plays.
  sleep 3
  # Stamped right before and after the tmux client that sends the key.
  read -r space_at sent_at < <(python3 -c 'import subprocess, sys, time
clock = lambda: time.clock_gettime(time.CLOCK_MONOTONIC)
before = clock()
subprocess.run(["tmux", "-L", sys.argv[1], "-f", "/dev/null", "send-keys", "-t", "e2e", "Space"])
print(f"{before:.6f} {clock():.6f}")' "$E2E_SOCKET")
  echo "$space_at $sent_at" >>"$E2E_WORK/send-keys.txt"
  # The program's and the server's CPU and wake-ups while it plays through the server: over
  # the run's last seconds (one second after SPACE to the end), per wall second.
  sleep 1
  latency="$(sink_latency)"
  [[ -n "$latency" ]] || { echo "the sink's latency is not known: stamps taken as they are" >&2; latency=0; }
  pid="$(program_pid)"
  sample "$samples" program "$pid" server "$server_pid"
  sleep "$((seconds > 1 ? seconds - 1 : 1))"
  sample "$samples" program "$pid" server "$server_pid"
  quit_program
  wait_for_end 5 || true
  sleep 0.3
  kill "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  recorder=""
  python3 bench/av_sync.py run "$raw" "$stamps" "$trace" "$space_at" --rate "$rate" \
    --beat "$beat" --sink-latency "$latency" --rhythm "$rhythm" --tempo "$tempo" \
    --samples "$samples" "${idle[@]}" >"$E2E_WORK/run-$run.json"
  python3 -c 'import json, sys; print("%.2f" % json.load(open(sys.argv[1]))["usage"]["program"][0])' \
    "$E2E_WORK/run-$run.json" >>"$E2E_WORK/cpu.txt"
done

# One more take with no recorder on the sink: what the program and the server cost a
# listener's machine while it plays (the recorder, asking for 5 ms, keeps the null sink
# rendering every 2.5 ms whatever the program asks for, and costs more than the program).
quiet_seconds="${QUIET_SECONDS:-10}"
start_rhythmate -- --audio=auto --video=c --rhythm="$rhythm" --tempo="$tempo" --accents=no --start
sleep 3
pid="$(program_pid)"
sample "$E2E_WORK/quiet.txt" program "$pid" server "$server_pid"
sleep "$quiet_seconds"
sample "$E2E_WORK/quiet.txt" program "$pid" server "$server_pid"
quit_program
wait_for_end 5 || true

echo "av_sync: \"$rhythm\" at $tempo, $runs run(s) of $seconds s, PulseAudio null sink at $rate Hz"
mapfile -t figures < <(printf '%s\n' "$E2E_WORK"/run-*.json | sort -V)
python3 bench/av_sync.py summary "${figures[@]}"
sort -n "$E2E_WORK/cpu.txt" | awk '{ v[NR] = $1; list = list (NR > 1 ? ", " : "") $1 }
  END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "CPU of the program while playing: median %.2f %% of one core (runs: %s)\n", m, list }'
python3 bench/av_sync.py usage "${figures[@]}"
python3 -c 'import sys
sys.path.insert(0, "bench")
import av_sync
u = av_sync.usage(sys.argv[1])
p, s = u["program"], u["server"]
print("playing with no recorder (%.0f s): the program %.2f %% of one core, %.0f wake-ups a second; "
      "the server %.2f %%, %.0f wake-ups a second; together %.2f %%" % (p[2], p[0], p[1], s[0], s[1], p[0] + s[0]))' \
  "$E2E_WORK/quiet.txt"
# tmux's own delivery: the key reaches the program somewhere inside the send-keys command.
awk '{ printf "%s%.1f", (NR > 1 ? ", " : "tmux send-keys, stamp to stamp: "), ($2 - $1) * 1000 } END { print " ms" }' \
  "$E2E_WORK/send-keys.txt"
