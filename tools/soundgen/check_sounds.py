#!/usr/bin/env python3
"""Listening proxies for the generated sounds: level, clipping, length, clean edges, seamless loops
and a rough picture of where the energy sits. Usage: check_sounds.py GENERATED_AUDIO_DIR [-v]"""
import math
import struct
import sys
import wave
from pathlib import Path


def read(path):
    with wave.open(str(path)) as w:
        assert w.getsampwidth() == 2 and w.getframerate() == 44100 and w.getnchannels() == 2, path
        raw = w.readframes(w.getnframes())
    s = struct.unpack("<%dh" % (len(raw) // 2), raw)
    return [v / 32768 for v in s[0::2]], [v / 32768 for v in s[1::2]]


def rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x)))


def db(v):
    return 20 * math.log10(max(v, 1e-9))


def band_energy(x, rate=44100):
    """Share of energy below 300 Hz, 300-3000 Hz and above, from one-pole splits (cheap, stdlib only)."""
    def lowpass(sig, hz):
        a = 1 - math.exp(-2 * math.pi * hz / rate)
        z, out = 0.0, []
        for v in sig:
            z += a * (v - z)
            out.append(z)
        return out
    lo = lowpass(x, 300)
    mid_hi = [a - b for a, b in zip(x, lo)]
    mid = lowpass(mid_hi, 3000)
    hi = [a - b for a, b in zip(mid_hi, mid)]
    e = [sum(v * v for v in s) for s in (lo, mid, hi)]
    total = sum(e) or 1
    return [round(v / total, 2) for v in e]


def check(path, rel, verbose):
    l, r = read(path)
    n = len(l)
    peak = max(max(map(abs, l)), max(map(abs, r)))
    clipped = sum(1 for v in l + r if abs(v) >= 0.9999)
    problems = []
    if peak > 0.9:
        problems.append("peak %.2f leaves no headroom" % peak)
    if clipped:
        problems.append("%d clipped samples" % clipped)
    if peak < 0.2:
        problems.append("too quiet (peak %.2f)" % peak)
    is_loop = not rel.startswith("Sounds/")
    diffs = sorted(abs(l[i] - l[i - 1]) for i in range(1, n, 7))
    typical = diffs[len(diffs) // 2] + 1e-6
    if is_loop:
        # Seamless: the jump from the last sample back to the first is like any other step.
        jump = max(abs(l[0] - l[-1]), abs(r[0] - r[-1]))
        if jump > 20 * typical and jump > 0.01:
            problems.append("loop seam jumps %.4f (typical step %.4f)" % (jump, typical))
        secs = [rms(l[i:i + 44100]) for i in range(0, n - 44100 + 1, 44100)]
        if min(secs) < 0.25 * max(secs):
            problems.append("level sags to %.0f%% of its loudest second" % (100 * min(secs) / max(secs)))
        if abs(db(rms(l[:44100])) - db(rms(l[-44100:]))) > 6:
            problems.append("start and end differ by more than 6 dB")
        if not 15 <= n / 44100 <= 40:
            problems.append("loop is %.1f s" % (n / 44100))
    else:
        if max(abs(l[0]), abs(r[0]), abs(l[-1]), abs(r[-1])) > 0.01:
            problems.append("does not start and end at zero")
        if n / 44100 > 6:
            problems.append("one-shot lasts %.1f s" % (n / 44100))
    bands = band_energy(l[: 44100 * 4])
    line = "%-34s %6.2fs peak %5.1f dB rms %5.1f dB  low/mid/high %s" % (rel, n / 44100, db(peak), db(rms(l)), bands)
    if verbose or problems:
        print(line + ("" if not problems else "  <-- " + "; ".join(problems)))
    return not problems


def main():
    root = Path(sys.argv[1])
    verbose = "-v" in sys.argv
    names = [line.split("\t")[0] for line in (root / "manifest.tsv").read_text().splitlines() if line and not line.startswith("#")]
    ok = all([check(root / n, n, verbose) for n in names])
    print("%d sounds, %s" % (len(names), "all good" if ok else "PROBLEMS"))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
