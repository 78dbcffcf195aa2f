#!/usr/bin/env bash
# What is heard against what is shown, through a real sound server: a PulseAudio server of
# its own with a null sink, its monitor recorded with parec (each read stamped on
# CLOCK_MONOTONIC), the real binary with --audio=auto --trace in tmux, SPACE pressed. Prints
# SPACE to the first heard click (median of the runs), each beat's screen flush against its
# heard click (median, 95th percentile), the heard intervals against the exact grid, gaps,
# and the program's CPU while it plays.
# Prints figures; asserts nothing.
#   bench/av_sync.sh [RUNS [SECONDS [RHYTHM [TEMPO]]]]   defaults: 5 runs of 8 s, "4 4 4 4" at 120
#   BUSY=1 bench/av_sync.sh 1 600 "1 1 1 1" 255          the same with every core kept busy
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
# cpu_sample PID: the nanoseconds its threads ran (from schedstat: exact, where the clock
# ticks of /proc/PID/stat count a tenth of a percent over ten seconds) and CLOCK_MONOTONIC.
cpu_sample() {
  python3 -c 'import glob, sys, time
ran = 0
for path in glob.glob(f"/proc/{sys.argv[1]}/task/*/schedstat"):
    try:
        ran += int(open(path).read().split()[0])
    except OSError:
        pass
print(ran, time.monotonic())' "$1"
}
recorder=""
stop_all() {
  [[ -n "$recorder" ]] && kill "$recorder" 2>/dev/null && wait "$recorder" 2>/dev/null
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  pulseaudio --kill 2>/dev/null || true
}
trap 'stop_all; e2e_cleanup' EXIT

pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
  -L module-native-protocol-unix -L "module-null-sink sink_name=bench rate=48000" \
  >"$E2E_WORK/pulse.log" 2>&1
wait_until 5 pactl info >/dev/null 2>&1 || { echo "PulseAudio did not start" >&2; exit 1; }
pactl set-default-sink bench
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

for ((run = 1; run <= runs; run++)); do
  raw="$E2E_WORK/monitor-$run.raw"
  stamps="$E2E_WORK/monitor-$run.stamps"
  trace="$E2E_WORK/trace-$run.tsv"
  python3 bench/av_sync.py record "$raw" "$stamps" -- parec -d bench.monitor --raw \
    --format=s16le --rate="$rate" --channels=1 --latency-msec=5 &
  recorder=$!
  start_rhythmate -- --audio=auto --trace="$trace"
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
  # The program's CPU while it plays through the server: the time its threads ran over the
  # run's last seconds (one second after SPACE to the end), per wall second.
  sleep 1
  pid="$(program_pid)"
  read -r ran0 wall0 < <(cpu_sample "$pid")
  sleep "$((seconds > 1 ? seconds - 1 : 1))"
  read -r ran1 wall1 < <(cpu_sample "$pid")
  python3 -c "import sys; t0, t1, w0, w1 = map(float, sys.argv[1:]); \
print(f'{100 * (t1 - t0) / 1e9 / (w1 - w0):.2f}')" "$ran0" "$ran1" "$wall0" "$wall1" \
    >>"$E2E_WORK/cpu.txt"
  quit_program
  wait_for_end 5 || true
  sleep 0.3
  kill "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  recorder=""
  python3 bench/av_sync.py run "$raw" "$stamps" "$trace" "$space_at" --rate "$rate" \
    --beat "$beat" >"$E2E_WORK/run-$run.json"
done

echo "av_sync: \"$rhythm\" at $tempo, $runs run(s) of $seconds s, PulseAudio null sink at $rate Hz"
python3 bench/av_sync.py summary "$E2E_WORK"/run-*.json
sort -n "$E2E_WORK/cpu.txt" | awk '{ v[NR] = $1; list = list (NR > 1 ? ", " : "") $1 }
  END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "CPU of the program while playing: median %.2f %% of one core (runs: %s)\n", m, list }'
# tmux's own delivery: the key reaches the program somewhere inside the send-keys command.
awk '{ printf "%s%.1f", (NR > 1 ? ", " : "tmux send-keys, stamp to stamp: "), ($2 - $1) * 1000 } END { print " ms" }' \
  "$E2E_WORK/send-keys.txt"
