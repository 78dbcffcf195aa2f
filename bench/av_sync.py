#!/usr/bin/env python3
"""The recording and the figures of bench/av_sync.sh.

  av_sync.py record OUT.raw OUT.stamps -- PAREC ARGS...
      Runs parec, writes what it reads to OUT.raw and, for each read, one line
      "<CLOCK_MONOTONIC seconds>\t<bytes read so far>" to OUT.stamps, until killed.
  av_sync.py run RAW STAMPS TRACE SPACE_AT --rate R --beat SECONDS
      One run's figures as a JSON line: SPACE to the first heard click, each beat's screen
      flush against its heard click, the heard intervals against the exact grid, gaps.
  av_sync.py summary FILE...
      Prints the medians and percentiles over the runs' JSON lines.
"""

import json
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import onsets  # noqa: E402  (the click detector the end-to-end tests use)


def record(raw_path, stamps_path, command):
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, bufsize=0)
    signal.signal(signal.SIGTERM, lambda *_: (proc.terminate(), sys.exit(0)))
    total = 0
    with open(raw_path, "wb") as raw, open(stamps_path, "w") as stamps:
        while True:
            chunk = proc.stdout.read(4096)
            now = time.clock_gettime(time.CLOCK_MONOTONIC)
            if not chunk:
                break
            raw.write(chunk)
            total += len(chunk)
            stamps.write(f"{now:.6f}\t{total}\n")
            raw.flush()
            stamps.flush()


def monitor_clock(stamps_path, rate):
    """The CLOCK_MONOTONIC moment of monitor samples, as (origin, seconds per sample).

    A sample is heard no later than the read that got it, so each read (stamp, bytes so far)
    bounds from above the moment of the sample after its last; the reads that came at once
    lie on the true line, the others above it. So the earliest read of each second is taken,
    and the line through those is fitted robustly (the median of their pairwise slopes, and
    the median offset):
      - the sink's clock may run off the steady clock (a null sink by tens of parts per
        million: over minutes that is milliseconds);
      - after the program's stream is gone, the sink renders further ahead, and a few late
        seconds of the recording lie below the line."""
    earliest = {}
    for line in open(stamps_path):
        stamp, total = line.split("\t")
        x = (int(total) // 2) / rate
        offset = float(stamp) - x
        second = int(x)
        if second not in earliest or offset < earliest[second][1]:
            earliest[second] = (x, offset)
    if not earliest:
        return None
    points = sorted(earliest.values())
    slopes = [(b[1] - a[1]) / (b[0] - a[0]) for i, a in enumerate(points)
              for b in points[i + 1:] if b[0] - a[0] >= 0.5]
    drift = statistics.median(slopes) if len(points) >= 5 and slopes else 0.0
    origin = statistics.median(y - drift * x for x, y in points)
    return origin, (1 + drift) / rate


def heard_onsets(raw_path, stamps_path, rate):
    """Click onsets on CLOCK_MONOTONIC, on the monitor's clock (see monitor_clock)."""
    clock = monitor_clock(stamps_path, rate)
    if clock is None:
        return []
    origin, per_sample = clock
    # The end-to-end tests' click detector, in seconds of samples at the nominal rate.
    return [origin + round(t * rate) * per_sample for t in onsets.raw_onsets(raw_path, rate)]


def trace_events(trace_path):
    events = []
    for line in open(trace_path):
        fields = line.rstrip("\n").split("\t")
        if len(fields) >= 2:
            events.append((int(fields[0]) / 1e6, fields[1], fields[2:]))
    return events


def one_run(raw, stamps, trace, space_at, rate, beat):
    heard = heard_onsets(raw, stamps, rate)
    clock = monitor_clock(stamps, rate)
    heard = [t for t in heard if t >= space_at - 0.001]
    events = trace_events(trace)
    # The flush that shows a beat: the first screen flush after its beat step.
    flushes = []
    for i, (t, name, _) in enumerate(events):
        if name == "beat-step" and t >= space_at - 0.001:
            flush = next((u for u, n, _ in events[i + 1:] if n == "screen-flush"), None)
            if flush is not None:
                flushes.append(flush)
    result = {"heard": len(heard), "beats": len(flushes)}
    if clock is not None:
        result["sink_ppm"] = (1 / (clock[1] * rate) - 1) * 1e6  # + : the sink plays fast
    if heard:
        result["space_to_click_ms"] = (heard[0] - space_at) * 1000
        # The moment the program had the key: its first beat queued after SPACE was sent
        # (tmux itself takes a few milliseconds to deliver the key).
        queued = next((t for t, n, _ in events if n == "beat-queued" and t >= space_at), None)
        if queued is not None:
            result["queued_to_click_ms"] = (heard[0] - queued) * 1000
    pairs = min(len(heard), len(flushes))
    result["flush_minus_heard_ms"] = [(flushes[k] - heard[k]) * 1000 for k in range(pairs)]
    result["interval_error_ms"] = [
        ((b - a) - beat) * 1000 for a, b in zip(heard, heard[1:])
    ]
    result["gaps"] = sum(1 for e in result["interval_error_ms"] if abs(e) > 5)
    return result


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, int(round(p / 100 * (len(ordered) - 1)))))
    return ordered[index]


def summary(paths):
    runs = [json.loads(open(p).read()) for p in paths]
    firsts = [r["space_to_click_ms"] for r in runs if "space_to_click_ms" in r]
    flushes = [d for r in runs for d in r["flush_minus_heard_ms"]]
    errors = [e for r in runs for e in r["interval_error_ms"]]
    print(f"runs: {len(runs)}, beats heard: {sum(r['heard'] for r in runs)}")
    if firsts:
        print("SPACE to first heard click: median %.1f ms (runs: %s)"
              % (statistics.median(firsts), ", ".join(f"{f:.1f}" for f in firsts)))
    queued = [r["queued_to_click_ms"] for r in runs if "queued_to_click_ms" in r]
    if queued:
        print("the key as the program got it (first beat queued) to first heard click: median "
              "%.1f ms (runs: %s)" % (statistics.median(queued), ", ".join(f"{f:.1f}" for f in queued)))
    if flushes:
        print("screen flush of a beat minus its heard click: median %.1f ms, 95th percentile "
              "of |difference| %.1f ms, range %.1f .. %.1f ms"
              % (statistics.median(flushes), percentile([abs(f) for f in flushes], 95),
                 min(flushes), max(flushes)))
    if errors:
        print("heard interval minus the exact grid: median %.2f ms, largest |error| %.2f ms"
              % (statistics.median(errors), max(abs(e) for e in errors)))
    print(f"gaps (an interval off the grid by more than 5 ms): {sum(r['gaps'] for r in runs)}")
    ppm = [r["sink_ppm"] for r in runs if "sink_ppm" in r]
    if ppm:
        print("the sink's samples a second against its rate: %s parts per million (+: fast; "
              "0: too short to tell)" % ", ".join(f"{p:+.0f}" for p in ppm))


def main():
    kind = sys.argv[1]
    if kind == "record":
        split = sys.argv.index("--")
        record(sys.argv[2], sys.argv[3], sys.argv[split + 1:])
    elif kind == "run":
        args = sys.argv[2:]
        rate = int(args[args.index("--rate") + 1])
        beat = float(args[args.index("--beat") + 1])
        print(json.dumps(one_run(args[0], args[1], args[2], float(args[3]), rate, beat)))
    elif kind == "summary":
        summary(sys.argv[2:])


if __name__ == "__main__":
    main()
