#!/usr/bin/env python3
"""Compares a rendered track with a live recording of the same answers and keys.

  wav_compare.py RENDERED LIVE
      Mono 16-bit WAV files of one rate. The live recording holds silence until the run
      starts; from its first sounding sample on it must equal the rendered track sample by
      sample, for the whole length of the track. Prints one line; exit status 0 when equal.
"""

import array
import sys
import wave


def samples(path):
    with wave.open(path, "rb") as w:
        if (w.getnchannels(), w.getsampwidth()) != (1, 2):
            sys.exit(f"{path}: not mono 16-bit")
        rates.add(w.getframerate())
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return data


rates = set()
rendered = samples(sys.argv[1])
live = samples(sys.argv[2])
if len(rates) != 1:
    sys.exit(f"the files have different rates: {sorted(rates)}")
first = next((i for i, s in enumerate(live) if s != 0), None)
if first is None or not rendered or rendered[0] == 0:
    sys.exit("no click in one of the files")
part = live[first : first + len(rendered)]
if len(part) < len(rendered):
    sys.exit(f"the live recording holds {len(part)} frames after its first click, "
             f"the track {len(rendered)}")
differing = [i for i in range(len(rendered)) if part[i] != rendered[i]]
if differing:
    sys.exit(f"{len(differing)} of {len(rendered)} frames differ, the first at frame {differing[0]}")
print(f"{len(rendered)} frames equal from the first click")
