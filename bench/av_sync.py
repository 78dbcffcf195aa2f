#!/usr/bin/env python3
"""The recording and the figures of bench/av_sync.sh.

  av_sync.py record OUT.raw OUT.stamps -- PAREC ARGS...
      Runs parec, writes what it reads to OUT.raw and, for each read, one line
      "<CLOCK_MONOTONIC seconds>\t<bytes read so far>" to OUT.stamps, until killed.
  av_sync.py sample NAME PID
      One line "NAME <ns its threads ran> <context switches> <CLOCK_MONOTONIC seconds>",
      for the CPU and the wake-ups of a process over a window (two samples of one NAME).
  av_sync.py run RAW STAMPS TRACE SPACE_AT --rate R --beat SECONDS --sink-latency SECONDS
          [--rhythm TEXT --tempo N] [--samples FILE] [--idle-samples FILE]
      One run's figures as a JSON line: SPACE to the first heard click, each beat's screen
      flush against its heard click, the heard intervals against the exact grid, gaps; with
      the rhythm and tempo, the slips in the recording's own frames; with the samples, the
      CPU and wake-ups of the program and of the server.
  av_sync.py control SECONDS LOG
      Plays clicks at known frames of a stream of its own through libpulse, every half
      second, and logs the sink's timing reports: "<CLOCK_MONOTONIC seconds> <frame>", the
      moment the sink gives the stream's frame it read up to.
  av_sync.py check RAW STAMPS LOG --rate R --sink-latency SECONDS
      The recorded control clicks mapped as a run's are, against the moments the sink gave
      them: how far off the mapping is, and in which direction.
  av_sync.py summary FILE...
      Prints the medians and percentiles over the runs' JSON lines, and the slips.
  av_sync.py usage FILE...
      Prints the CPU and wake-ups of the program and the server over the runs' JSON lines.
"""

import bisect
import glob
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


def monitor_clock(stamps_path, rate, sink_latency):
    """The CLOCK_MONOTONIC moment of monitor samples, as (origin, seconds per sample).

    The moment of a sample is the one the sink's own clock gives it: the clock its clients
    place their sound by, from the latency it reports to them. A null sink wakes when its clock reaches
    the end of what it rendered, and renders at once until that end lies its configured
    latency (sink_latency) ahead of the moment it woke; the monitor gets those samples then,
    up to a latency before the sink plays them (with the program's stream a rendering is
    about 2.5 ms, one read of the recorder each, far below its 4096 bytes). So a read
    stamped T that ends at sample x (the sample after its last) bounds x's moment from
    above by T + sink_latency, whatever part of a rendering the read holds. The reads that
    came at once after the rendering lie on the true line, late by the time from the
    rendering to the read (0.05 to 0.1 ms here, even with every core busy: CONTROL=1
    bench/av_sync.sh measures it), the others above it; none lies below. So the earliest
    read of each second is taken, and the line through those is fitted robustly (the
    median of their pairwise slopes, and the median offset): the mapping is never early,
    and late by the median of those seconds' quickest rendering-to-read time.
      - the sink's clock may run off the steady clock (a null sink by tens of parts per
        million: over minutes that is milliseconds);
      - while only the recorder is left, the sink renders further ahead (its latency is
        then the recorder's), and those seconds of the recording lie below the line."""
    earliest = {}
    for line in open(stamps_path):
        stamp, total = line.split("\t")
        x = (int(total) // 2) / rate
        offset = float(stamp) + sink_latency - x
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


def heard_frames(raw_path, rate):
    """The first frame of each click in the recording (the end-to-end tests' detector: a
    click of the program starts on a frame, so the detector finds that very frame)."""
    return [round(t * rate) for t in onsets.raw_onsets(raw_path, rate)]


def grid_frames(rhythm, tempo, rate, span):
    """The exact note starts of the rhythm from its first, in frames, up to span frames
    and one bar: each beat's sixteenths at 15/tempo seconds, rounded to the frame."""
    lengths = [abs(int(v)) for v in rhythm.split()]
    sixteenth = rate * 15 / tempo
    starts, at = [], 0
    while True:
        for length in lengths:
            starts.append(round(at * sixteenth))
            at += length
        if at * sixteenth > span + sum(lengths) * sixteenth:
            return starts


def slips(frames, rhythm, tempo, rate):
    """Heard onsets against the exact grid begun by the first, in the recording's frames.

    Each onset is matched to the grid note nearest to it less the offset of the onset
    before (so that offsets that add up past half a note still count from the same note);
    its offset is its frame minus that note's. A slip is an onset whose offset differs from
    the one before it (the interval between them is off the grid's by whole frames):
    (index of the onset, frames)."""
    if not frames:
        return {"slips": [], "last_offset_frames": None, "missed": 0, "doubled": 0}
    # Twice the span: offsets that add up to many notes still find their note.
    grid = grid_frames(rhythm, tempo, rate, 2 * (frames[-1] - frames[0]))
    found, missed, doubled = [], 0, 0
    last_note, last_offset = 0, 0
    for k, frame in enumerate(frames[1:], start=1):
        relative = frame - frames[0]
        expected = relative - last_offset
        i = bisect.bisect_left(grid, expected)
        note = min((j for j in (i - 1, i) if 0 <= j < len(grid)),
                   key=lambda j: abs(grid[j] - expected))
        offset = relative - grid[note]
        if note == last_note:
            doubled += 1  # a second onset for one note: kept out of the slips
            continue
        missed += max(0, note - last_note - 1)
        if offset != last_offset:
            found.append((k, offset - last_offset))
        last_note, last_offset = note, offset
    return {"slips": found, "last_offset_frames": last_offset, "missed": missed,
            "doubled": doubled}


def process_sample(pid):
    """The nanoseconds a process's threads ran (schedstat: exact, where the clock ticks of
    /proc/PID/stat count a tenth of a percent over ten seconds) and their context
    switches, voluntary and not: a thread that sleeps and is woken again counts one."""
    ran = switches = 0
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            ran += int(open(f"{task}/schedstat").read().split()[0])
            for line in open(f"{task}/status"):
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended meanwhile
    return ran, switches, time.clock_gettime(time.CLOCK_MONOTONIC)


def usage(samples_path):
    """{name: [CPU in % of one core, wake-ups a second]} over each name's first and last
    sample."""
    first, last = {}, {}
    for line in open(samples_path):
        name, ran, switches, at = line.split()
        sample = (int(ran), int(switches), float(at))
        first.setdefault(name, sample)
        last[name] = sample
    result = {}
    for name, (ran0, switches0, at0) in first.items():
        ran1, switches1, at1 = last[name]
        if at1 > at0:
            result[name] = [100 * (ran1 - ran0) / 1e9 / (at1 - at0),
                            (switches1 - switches0) / (at1 - at0), at1 - at0]
    return result


def trace_events(trace_path):
    events = []
    for line in open(trace_path):
        fields = line.rstrip("\n").split("\t")
        if len(fields) >= 2:
            events.append((int(fields[0]) / 1e6, fields[1], fields[2:]))
    return events


def beat_flushes(events):
    """(beat step, flush) moments: the flush that shows a beat is the first that shows the
    screen taken after its beat step, or a later one (a flush names the screen it shows; a
    screen taken before the step may be flushed after it, once its own note is heard). A
    trace without screen numbers: the first flush after the beat step."""
    numbered = any(n == "screen-taken" for _, n, _ in events)
    pairs = []
    untaken = []  # beat steps whose screen is not taken yet
    unshown = []  # (beat step, screen number) not flushed yet, oldest first
    for t, name, fields in events:
        if name == "beat-step":
            (untaken if numbered else unshown).append(t if numbered else (t, 0))
        elif name == "screen-taken" and fields:
            unshown += [(step, int(fields[0])) for step in untaken]
            untaken = []
        elif name == "screen-flush":
            shown = int(fields[1]) if numbered and len(fields) > 1 else 0
            while unshown and unshown[0][1] <= shown:
                pairs.append((unshown.pop(0)[0], t))
    return pairs


def one_run(raw, stamps, trace, space_at, rate, beat, sink_latency, rhythm=None, tempo=None):
    clock = monitor_clock(stamps, rate, sink_latency)
    frames = heard_frames(raw, rate) if clock is not None else []
    heard = [clock[0] + f * clock[1] for f in frames]
    kept = [k for k, t in enumerate(heard) if t >= space_at - 0.001]
    frames = [frames[k] for k in kept]
    heard = [heard[k] for k in kept]
    events = trace_events(trace)
    flushes = [f for t, f in beat_flushes(events) if t >= space_at - 0.001]
    result = {"heard": len(heard), "beats": len(flushes), "sink_latency_ms": sink_latency * 1000}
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
    if rhythm is not None and tempo is not None:
        grid = slips(frames, rhythm, tempo, rate)
        # Each slip's moment after SPACE, on the mapped clock.
        grid["slips"] = [[heard[k] - space_at, size] for k, size in grid["slips"]]
        result.update(grid)
    return result


CONTROL_EVERY = 24000  # frames from one control click to the next, the first at this frame


def control(seconds, log_path, rate=48000):
    """A stream that asks what the program's stream asks of the sink (requests of half a
    second and a sink latency of 2.5 ms), with a 10 ms square click from every
    CONTROL_EVERY-th frame on; each timing report (stamped by the server, on this machine's
    clocks) gives the moment the sink plays the frame it read up to."""
    import array
    import ctypes

    class SampleFormat(ctypes.Structure):
        _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32),
                    ("channels", ctypes.c_uint8)]

    class Attr(ctypes.Structure):
        _fields_ = [(n, ctypes.c_uint32)
                    for n in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]

    class Timeval(ctypes.Structure):
        _fields_ = [("sec", ctypes.c_long), ("usec", ctypes.c_long)]

    class Timing(ctypes.Structure):
        _fields_ = [("timestamp", Timeval), ("synchronized_clocks", ctypes.c_int),
                    ("sink_usec", ctypes.c_uint64), ("source_usec", ctypes.c_uint64),
                    ("transport_usec", ctypes.c_uint64), ("playing", ctypes.c_int),
                    ("write_index_corrupt", ctypes.c_int), ("write_index", ctypes.c_int64),
                    ("read_index_corrupt", ctypes.c_int), ("read_index", ctypes.c_int64),
                    ("configured_sink_usec", ctypes.c_uint64),
                    ("configured_source_usec", ctypes.c_uint64),
                    ("since_underrun", ctypes.c_int64)]

    pa = ctypes.CDLL("libpulse.so.0")
    p, i32, size = ctypes.c_void_p, ctypes.c_int, ctypes.c_size_t
    for name, result, args in [
            ("pa_threaded_mainloop_new", p, []), ("pa_threaded_mainloop_get_api", p, [p]),
            ("pa_threaded_mainloop_start", i32, [p]), ("pa_threaded_mainloop_stop", None, [p]),
            ("pa_threaded_mainloop_lock", None, [p]), ("pa_threaded_mainloop_unlock", None, [p]),
            ("pa_context_new", p, [p, ctypes.c_char_p]),
            ("pa_context_connect", i32, [p, p, i32, p]), ("pa_context_get_state", i32, [p]),
            ("pa_stream_new", p, [p, ctypes.c_char_p, p, p]),
            ("pa_stream_connect_playback", i32, [p, p, p, i32, p, p]),
            ("pa_stream_get_state", i32, [p]), ("pa_stream_writable_size", size, [p]),
            ("pa_stream_write", i32, [p, p, size, p, ctypes.c_int64, i32]),
            ("pa_stream_update_timing_info", p, [p, p, p]),
            ("pa_operation_get_state", i32, [p]), ("pa_operation_unref", None, [p]),
            ("pa_stream_get_timing_info", ctypes.POINTER(Timing), [p])]:
        function = getattr(pa, name)
        function.restype, function.argtypes = result, args
    loop = pa.pa_threaded_mainloop_new()

    def locked(call):
        pa.pa_threaded_mainloop_lock(loop)
        try:
            return call()
        finally:
            pa.pa_threaded_mainloop_unlock(loop)

    def wait(state, ready):
        limit = time.monotonic() + 5
        while locked(state) != ready:
            if time.monotonic() > limit:
                sys.exit("control: the server did not take the stream")
            time.sleep(0.01)

    context = pa.pa_context_new(pa.pa_threaded_mainloop_get_api(loop), b"av_sync control")
    pa.pa_context_connect(context, None, 0, None)
    pa.pa_threaded_mainloop_start(loop)
    wait(lambda: pa.pa_context_get_state(context), 4)  # PA_CONTEXT_READY
    sample_format = SampleFormat(3, rate, 1)  # PA_SAMPLE_S16LE, mono
    # With PA_STREAM_ADJUST_LATENCY the sink gets (tlength - 2 minreq) / 2: 2.5 ms.
    attr = Attr(0xFFFFFFFF, int(1.005 * rate) * 2, 0, int(0.5 * rate) * 2, 0xFFFFFFFF)
    stream = locked(lambda: pa.pa_stream_new(context, b"clicks", ctypes.byref(sample_format), None))
    locked(lambda: pa.pa_stream_connect_playback(stream, None, ctypes.byref(attr), 0x2000,
                                                 None, None))
    wait(lambda: pa.pa_stream_get_state(stream), 2)  # PA_STREAM_READY
    written, total = 0, int(seconds * rate)
    with open(log_path, "w") as log:
        while written < total:
            room = locked(lambda: pa.pa_stream_writable_size(stream)) // 2
            if room > 0:
                block = array.array("h", bytes(2 * room))
                for k in range(room):
                    into = (written + k) % CONTROL_EVERY
                    if written + k >= CONTROL_EVERY and into < 480:
                        block[k] = 8000 if (into // 24) % 2 == 0 else -8000
                data = block.tobytes()
                locked(lambda: pa.pa_stream_write(stream, data, len(data), None, 0, 0))
                written += room
            asked = locked(lambda: pa.pa_stream_update_timing_info(stream, None, None))
            while locked(lambda: pa.pa_operation_get_state(asked)) == 0:
                time.sleep(0.0005)
            locked(lambda: pa.pa_operation_unref(asked))
            report = locked(lambda: pa.pa_stream_get_timing_info(stream)).contents
            if report.synchronized_clocks:
                # The server's stamp is on CLOCK_REALTIME: the offset to the steady clock
                # is taken between two readings of it.
                before = time.clock_gettime(time.CLOCK_MONOTONIC)
                wall = time.time()
                after = time.clock_gettime(time.CLOCK_MONOTONIC)
                stamped = report.timestamp.sec + report.timestamp.usec / 1e6
                moment = stamped - (wall - (before + after) / 2) + report.sink_usec / 1e6
                log.write(f"{moment:.6f}\t{report.read_index // 2}\n")
            time.sleep(0.01)
    time.sleep(1.1)  # the last click played out
    pa.pa_threaded_mainloop_stop(loop)


def check(raw, stamps, log_path, rate, sink_latency):
    reports = [(float(a), int(b)) for a, b in (line.split() for line in open(log_path))]
    frames = heard_frames(raw, rate)
    for label, latency in (("the stamps plus the sink's latency, as the runs are mapped",
                            sink_latency), ("the stamps as they are", 0.0)):
        clock = monitor_clock(stamps, rate, latency)
        if clock is None or not frames:
            print("control: nothing recorded")
            return
        errors = []
        for k, frame in enumerate(frames):
            due = (k + 1) * CONTROL_EVERY
            # The sink's moment for the click's frame, from its reports within 0.2 s of it.
            near = [at + (due - read) / rate for at, read in reports
                    if abs(due - read) <= 0.2 * rate]
            if near:
                errors.append((clock[0] + frame * clock[1] - statistics.median(near)) * 1000)
        if not errors:
            print("control: no click near a timing report")
            return
        print("control, %s: a click mapped minus its moment by the sink's reports: median "
              "%+.3f ms, range %+.3f .. %+.3f ms (%d clicks; +: mapped late)"
              % (label, statistics.median(errors), min(errors), max(errors), len(errors)))
    intervals = sorted({b - a for a, b in zip(frames, frames[1:])})
    print(f"control: recorded click intervals {intervals} frames (played: {CONTROL_EVERY})")


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, int(round(p / 100 * (len(ordered) - 1)))))
    return ordered[index]


def run_name(path, index):
    digits = "".join(c for c in os.path.basename(path) if c.isdigit())
    return digits or str(index + 1)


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
    latencies = sorted({round(r["sink_latency_ms"], 3) for r in runs if "sink_latency_ms" in r})
    if latencies:
        print("the sink's configured latency, added to the recorder's stamps: %s ms"
              % ", ".join(f"{v:g}" for v in latencies))
    graded = [(run_name(p, i), r) for i, (p, r) in enumerate(zip(paths, runs)) if "slips" in r]
    if graded:
        slipped = [(name, r) for name, r in graded if r["slips"]]
        print("slips (a heard click off the exact grid begun by the first, in the recording's "
              "frames, by one frame or more against the click before): %d, in %d of %d runs%s"
              % (sum(len(r["slips"]) for _, r in graded), len(slipped), len(graded),
                 " (runs %s)" % ", ".join(n for n, _ in slipped) if slipped else ""))
        for name, r in slipped:
            shown = ", ".join(f"{size:+d} at {at:.3f} s" for at, size in r["slips"][:100])
            more = len(r["slips"]) - 100
            print(f"  run {name}: {len(r['slips'])} slip(s), frames at seconds after SPACE: "
                  f"{shown}" + (f" and {more} more" if more > 0 else ""))
        offsets = {}
        for name, r in graded:
            offsets.setdefault(r["last_offset_frames"], []).append(name)
        common = max(offsets, key=lambda v: len(offsets[v]))
        rest = "; ".join(f"{v if v is None else format(v, '+d')} in run(s) {', '.join(n)}"
                         for v, n in offsets.items() if v != common)
        print("the last heard click against that grid: %s frames in %d run(s)%s"
              % (common if common is None else format(common, "+d"), len(offsets[common]),
                 f"; {rest}" if rest else ""))
        print("grid notes not heard: %d; notes heard twice: %d"
              % (sum(r["missed"] for _, r in graded), sum(r["doubled"] for _, r in graded)))


def usage_summary(paths):
    """The CPU and wake-ups of the program and the server over each run's window, and the
    idle window of the first run."""
    runs = [json.loads(open(p).read()) for p in paths]
    labels = {"program": "the program while playing",
              "server": "the sound server (PulseAudio) over the same seconds"}
    for name, label in labels.items():
        figures = [r["usage"][name] for r in runs if name in r.get("usage", {})]
        if not figures:
            continue
        print("%s: median %.2f %% of one core, %.0f wake-ups a second (runs: %s)"
              % (label, statistics.median(f[0] for f in figures),
                 statistics.median(f[1] for f in figures),
                 ", ".join(f"{f[0]:.2f} %/{f[1]:.0f}" for f in figures)))
    idle = next((r["idle_usage"] for r in runs if "idle_usage" in r), None)
    if idle:
        parts = []
        for name, label in (("server", "the server"), ("program", "the program"),
                            ("server+recorder", "the server once the recorder runs")):
            if name in idle:
                cpu, wakes, window = idle[name]
                parts.append(f"{label} {cpu:.2f} % of one core, {wakes:.0f} wake-ups a second "
                             f"({window:.1f} s)")
        print("at the first question (first run, before any answer): " + "; ".join(parts))


def main():
    kind = sys.argv[1]
    if kind == "record":
        split = sys.argv.index("--")
        record(sys.argv[2], sys.argv[3], sys.argv[split + 1:])
    elif kind == "sample":
        for name, pid in zip(sys.argv[2::2], sys.argv[3::2]):
            ran, switches, at = process_sample(pid)
            print(f"{name} {ran} {switches} {at:.6f}")
    elif kind == "run":
        args = sys.argv[2:]
        option = lambda name, default=None: args[args.index(name) + 1] if name in args else default
        rate = int(option("--rate"))
        tempo = option("--tempo")
        result = one_run(args[0], args[1], args[2], float(args[3]), rate,
                         float(option("--beat")), float(option("--sink-latency")),
                         option("--rhythm"), int(tempo) if tempo is not None else None)
        if option("--samples"):
            result["usage"] = usage(option("--samples"))
        if option("--idle-samples"):
            result["idle_usage"] = usage(option("--idle-samples"))
        print(json.dumps(result))
    elif kind == "control":
        control(float(sys.argv[2]), sys.argv[3])
    elif kind == "check":
        args = sys.argv[2:]
        check(args[0], args[1], args[2], int(args[args.index("--rate") + 1]),
              float(args[args.index("--sink-latency") + 1]))
    elif kind == "summary":
        summary(sys.argv[2:])
    elif kind == "usage":
        usage_summary(sys.argv[2:])


if __name__ == "__main__":
    main()
