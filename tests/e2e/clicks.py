#!/usr/bin/env python3
"""Finds the clicks in what the speaker played and checks them against the bar.

  clicks.py wav FILE --bar "-4 4 6" --tempo 120 --accents yes --min-bars 3 [--rate 96000]
      The WAV file of --audio=wav:PATH at the rate given (default 48000): every click must
      begin at its exact sample frame (within one frame), the first click's frame being the
      origin.
  clicks.py raw FILE --rate 44100 --bar "-4 4 6" --tempo 120 --accents yes --min-bars 3
      A recording (signed 16-bit little-endian mono) of a sound server's monitor: the
      differences between click onsets must match the bar within a few milliseconds.

A click is a run of square-wave bursts: a plain beat sounds one staccato 1/64 note in
octave 0, an accented beat four of them in octave 1. Prints "ok: ..." and "FAILED: ..."
lines; the exit status is the number of failed checks (at most 100).
"""

import argparse
import array
import sys
import wave

failures = 0


def ok(what):
    print(f"  ok: {what}")


def failed(what):
    global failures
    failures += 1
    print(f"  FAILED: {what}")


def read_wav(path):
    with wave.open(path, "rb") as w:
        params = (w.getframerate(), w.getnchannels(), w.getsampwidth())
        data = w.readframes(w.getnframes())
    samples = array.array("h")
    samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    return params, samples


def read_raw(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def find_bursts(samples, threshold):
    """(start, end) frame pairs of the runs whose level exceeds the threshold, runs closer
    than a few frames merged (a square wave through a resampler rings near its edges)."""
    bursts = []
    start = None
    last_loud = None
    merge_gap = 8
    for i, s in enumerate(samples):
        if s > threshold or s < -threshold:
            if start is None:
                start = i
            elif i - last_loud > merge_gap:
                bursts.append((start, last_loud + 1))
                start = i
            last_loud = i
    if start is not None:
        bursts.append((start, last_loud + 1))
    return bursts


def group_clicks(bursts, beat_gap):
    """Bursts closer than beat_gap frames belong to one click."""
    clicks = []
    for b in bursts:
        if clicks and b[0] - clicks[-1][-1][1] < beat_gap:
            clicks[-1].append(b)
        else:
            clicks.append([b])
    return clicks


def half_period(samples, burst):
    """Mean length in frames between sign changes inside a burst."""
    start, end = burst
    changes = []
    sign = samples[start] > 0
    for i in range(start + 1, end):
        s = samples[i]
        if s == 0:
            continue
        if (s > 0) != sign:
            changes.append(i)
            sign = s > 0
    if len(changes) < 2:
        return None
    return (changes[-1] - changes[0]) / (len(changes) - 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["wav", "raw"])
    parser.add_argument("path")
    parser.add_argument("--rate", type=int, default=48000)
    parser.add_argument("--bar", required=True)
    parser.add_argument("--tempo", type=int, required=True)
    parser.add_argument("--accents", choices=["yes", "no"], default="yes")
    parser.add_argument("--min-bars", type=int, default=3)
    parser.add_argument("--tolerance-ms", type=float, default=3.0)
    args = parser.parse_args()

    intervals = [int(x) for x in args.bar.split()]
    accented = [
        args.accents == "yes" and (i == 0 or interval < 0) for i, interval in enumerate(intervals)
    ]
    lengths = [abs(x) for x in intervals]

    if args.kind == "wav":
        (rate, channels, width), samples = read_wav(args.path)
        if (rate, channels, width) == (args.rate, 1, 2):
            ok(f"{rate} Hz mono 16-bit WAV")
        else:
            failed(f"WAV format rate={rate} channels={channels} bytes={width}")
            return
        threshold = 0  # silence is exact zero in the file
        tolerance = 1.0
        unit = "frame"
    else:
        rate = args.rate
        samples = read_raw(args.path)
        threshold = 2000
        tolerance = args.tolerance_ms * rate / 1000.0
        unit = "frames"

    frames_per_sixteenth = rate * 15.0 / args.tempo
    sixty_fourth = frames_per_sixteenth / 4  # one staccato 1/64 note and its silent quarter
    bursts = find_bursts(samples, threshold)
    clicks = group_clicks(bursts, beat_gap=int(sixty_fourth * 2))
    if not clicks:
        failed("no click found")
        return

    # A click at the very end may be cut short by the quit, so its burst count is not judged.
    length = len(samples)
    min_clicks = args.min_bars * len(intervals)
    if len(clicks) >= min_clicks:
        ok(f"{len(clicks)} clicks, at least {min_clicks} ({args.min_bars} bars)")
    else:
        failed(f"{len(clicks)} clicks, expected at least {min_clicks}")

    # The file or the recording begins before the run, so the first click is beat 1.
    first_beat = 0
    worst = 0.0
    bad_onsets = []
    bad_kinds = []
    origin = clicks[0][0][0]
    expected = 0.0
    for n, click in enumerate(clicks):
        beat = (first_beat + n) % len(intervals)
        onset = click[0][0]
        error = onset - origin - expected
        worst = max(worst, abs(error))
        if args.kind == "wav":
            if abs(error) > tolerance:
                bad_onsets.append(f"click {n + 1} at frame {onset - origin}, "
                                  f"expected {expected:.1f}")
        complete = click[-1][1] + sixty_fourth * 4 < length and onset > 0
        if complete:
            want_bursts = 4 if accented[beat] else 1
            if len(click) != want_bursts:
                bad_kinds.append(f"click {n + 1} (beat {beat + 1}) has {len(click)} bursts, "
                                 f"expected {want_bursts}")
            elif accented[beat] and args.kind == "wav":
                # The four notes of an accent start every 1/64 note, exactly.
                for k, b in enumerate(click):
                    want = onset + k * sixty_fourth
                    if abs(b[0] - want) > tolerance:
                        bad_onsets.append(f"click {n + 1}: note {k + 1} at {b[0] - origin}, "
                                          f"expected {want - origin:.1f}")
            octave = 1 if accented[beat] else 0
            want_half = rate / (65.406 * 2**octave) / 2
            got_half = half_period(samples, click[0])
            if got_half is None or abs(got_half - want_half) > 0.03 * want_half:
                bad_kinds.append(f"click {n + 1} (beat {beat + 1}) half period {got_half}, "
                                 f"expected {want_half:.1f} (C in octave {octave})")
        expected += lengths[beat] * frames_per_sixteenth

    if args.kind == "wav":
        if bad_onsets:
            failed("clicks off their frames: " + "; ".join(bad_onsets[:5]))
        else:
            ok(f"every click at its exact frame (largest error {worst:.1f} {unit})")
    else:
        diffs = []
        for n in range(1, len(clicks)):
            beat = (first_beat + n - 1) % len(intervals)
            got = clicks[n][0][0] - clicks[n - 1][0][0]
            want = lengths[beat] * frames_per_sixteenth
            diffs.append((n, got, want))
        off = [(n, g, w) for n, g, w in diffs if abs(g - w) > tolerance]
        largest = max((abs(g - w) for _, g, w in diffs), default=0.0) * 1000.0 / rate
        if off:
            failed("onset differences off the bar: " + "; ".join(
                f"click {n}->{n + 1}: {g * 1000.0 / rate:.2f} ms, expected "
                f"{w * 1000.0 / rate:.2f} ms" for n, g, w in off[:5]))
        else:
            ok(f"every onset difference matches the bar (largest error {largest:.2f} ms, "
               f"tolerance {args.tolerance_ms} ms)")
    if bad_kinds:
        failed("clicks of the wrong kind: " + "; ".join(bad_kinds[:5]))
    else:
        ok("accented beats sound four notes an octave up, plain beats one")


if __name__ == "__main__":
    main()
    sys.exit(min(failures, 100))
