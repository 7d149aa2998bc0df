#!/usr/bin/env python3
"""Checks the sounds: plain PCM WAV (format tag 1), 16-bit, stereo, 48 kHz, of the right length.

Usage: check_sounds.py SOURCE_ROOT
"""
import os
import struct
import sys
import wave

SOUNDS = {"new_msg.wav": 0.23, "hello.wav": 0.49}
TOLERANCE = 0.02
PEAK_LIMIT = int(32767 * 10 ** (-1 / 20))  # -1 dBFS


def format_tag(data):
    """The wFormatTag of the fmt chunk of a RIFF/WAVE file, or None."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = struct.unpack_from("<4sI", data, pos)
        if chunk == b"fmt ":
            return struct.unpack_from("<H", data, pos + 8)[0]
        pos += 8 + size + (size & 1)
    return None


def main():
    root = sys.argv[1]
    failures = []
    for name, want_seconds in SOUNDS.items():
        path = os.path.join(root, "assets", "sounds", name)
        if not os.path.isfile(path):
            failures.append(f"{name}: missing")
            continue
        tag = format_tag(open(path, "rb").read())
        if tag != 1:
            failures.append(f"{name}: format tag {tag}, not 1 (PCM)")
            continue
        with wave.open(path, "rb") as w:
            width, channels, rate, frames = w.getsampwidth(), w.getnchannels(), w.getframerate(), w.getnframes()
            samples = w.readframes(frames)
        if (width, channels, rate) != (2, 2, 48000):
            failures.append(f"{name}: {8 * width}-bit, {channels} channels, {rate} Hz")
            continue
        seconds = frames / rate
        if abs(seconds - want_seconds) > TOLERANCE:
            failures.append(f"{name}: {seconds:.3f} s, not {want_seconds} s")
        values = struct.unpack(f"<{len(samples) // 2}h", samples)
        peak = max(abs(v) for v in values) if values else 0
        if not 0 < peak <= PEAK_LIMIT:
            failures.append(f"{name}: peak {peak} is silent or above -1 dBFS ({PEAK_LIMIT})")
        edge = max(abs(v) for v in values[:4] + values[-4:])
        if edge > 200:
            failures.append(f"{name}: starts or ends at level {edge}, not faded")
        print(f"{name}: {seconds:.3f} s, peak {peak}")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("OK: sounds")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
