"""A minimal WAV writer (standard library only) for the sound scripts: mono,
16-bit little-endian PCM. Each script quantises its own samples (its own
scale and rounding), so the same samples always give the same bytes."""
import struct
import wave


def write_wav16(path, rate, values):
    """values: integer samples in -32768..32767."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", v) for v in values))
