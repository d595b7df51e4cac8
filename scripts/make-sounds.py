#!/usr/bin/env python3
"""Synthesises the combat sounds into data/sounds/ (16-bit mono WAV, 22050 Hz).

Every clip is made from noise, sine and square waves with envelopes, from a
fixed random seed, so a run always writes the same bytes. Standard library only.

    scripts/make-sounds.py [OUTDIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def envelope(n, attack, release):
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    for i in range(n):
        yield min(1.0, i / a, (n - i) / r)


def lowpass(samples, k):
    y, out = 0.0, []
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def gun(rng):
    # A short crack: a noise burst with a falling low thump under it.
    n = int(0.14 * RATE)
    noise = lowpass([rng.uniform(-1, 1) for _ in range(n)], 0.45)
    out = []
    for i, e in enumerate(envelope(n, 0.002, 0.12)):
        t = i / RATE
        thump = math.sin(2 * math.pi * (140 - 500 * t) * t) * math.exp(-t * 30)
        out.append((0.8 * noise[i] + 0.6 * thump) * e * math.exp(-t * 18))
    return out


def missile_launch(rng):
    # The motor's roar: filtered noise swelling, then thinning as it leaves.
    n = int(1.3 * RATE)
    raw = [rng.uniform(-1, 1) for _ in range(n)]
    out = []
    y = 0.0
    for i, e in enumerate(envelope(n, 0.05, 0.9)):
        t = i / RATE
        k = 0.08 + 0.25 * min(1.0, t / 0.4)
        y += k * (raw[i] - y)
        out.append(y * e * 1.6 * (1 + 0.3 * math.sin(2 * math.pi * 23 * t)))
    return out


def tone(freq, length, square=False, attack=0.005, release=0.03):
    n = int(length * RATE)
    out = []
    for i, e in enumerate(envelope(n, attack, release)):
        s = math.sin(2 * math.pi * freq * i / RATE)
        if square:
            s = 0.6 if s >= 0 else -0.6
        out.append(s * e)
    return out


def lock_tone(_rng):
    # A steady high tone with a slight warble: the lock is complete.
    n = int(0.6 * RATE)
    return [0.7 * math.sin(2 * math.pi * (1760 + 15 * math.sin(2 * math.pi * 9 * i / RATE)) * i / RATE) * e
            for i, e in enumerate(envelope(n, 0.01, 0.05))]


def hit(rng):
    # A dull metallic knock: a damped low ring with a noise edge.
    n = int(0.3 * RATE)
    out = []
    for i, e in enumerate(envelope(n, 0.001, 0.2)):
        t = i / RATE
        ring = 0.6 * math.sin(2 * math.pi * 310 * t) + 0.3 * math.sin(2 * math.pi * 737 * t)
        out.append((ring + 0.5 * rng.uniform(-1, 1) * math.exp(-t * 60)) * math.exp(-t * 14) * e)
    return out


def alarm(_rng):
    # Two alternating square tones, twice: an incoming missile.
    return (tone(980, 0.16, True) + tone(740, 0.16, True)) * 2


CLIPS = {
    "gun": gun,
    "missile_launch": missile_launch,
    "lock_tone": lock_tone,
    "dfc_beep1": lambda _r: tone(1320, 0.09),
    "dfc_beep2": lambda _r: tone(1320, 0.07) + [0.0] * int(0.04 * RATE) + tone(1760, 0.12),
    "hit": hit,
    "alarm": alarm,
}


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.9 * 32767 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * scale))) for s in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in CLIPS.items():
        rng = random.Random("skylance-" + name)
        write(os.path.join(out, name + ".wav"), make(rng))
        print(os.path.join(out, name + ".wav"))


if __name__ == "__main__":
    main()
