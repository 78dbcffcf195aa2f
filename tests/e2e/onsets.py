#!/usr/bin/env python3
"""Prints the onset times of the clicks in a recording or the beat steps of a trace.

  onsets.py raw FILE --rate 44100     one line per click: seconds from the recording's start
  onsets.py trace FILE                one line per beat-step event: seconds (CLOCK_MONOTONIC)

A click begins where the signal leaves silence after at least 20 ms of it.
"""

import argparse
import array
import sys


def raw_onsets(path, rate):
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    quiet_needed = rate // 50
    quiet = quiet_needed
    onsets = []
    for i, s in enumerate(samples):
        if abs(s) > 200:
            if quiet >= quiet_needed:
                onsets.append(i / rate)
            quiet = 0
        else:
            quiet += 1
    return onsets


def trace_onsets(path):
    onsets = []
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2 and fields[1] == "beat-step":
                onsets.append(int(fields[0]) / 1e6)
    return onsets


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["raw", "trace"])
    parser.add_argument("path")
    parser.add_argument("--rate", type=int, default=44100)
    args = parser.parse_args()
    onsets = raw_onsets(args.path, args.rate) if args.kind == "raw" else trace_onsets(args.path)
    for t in onsets:
        print(f"{t:.6f}")


if __name__ == "__main__":
    main()
