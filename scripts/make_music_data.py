#!/usr/bin/env python3
"""Writes the music of data/music: quiet mono loops in Ogg Vorbis at 8000 Hz, each
a soft drone under a plucked tune on a pentatonic scale, a whole number of bars long
(the note tails wrap round to the start, so a track loops without a seam). Lengths
are whole seconds, so tests can compare them exactly.

Needs libsndfile with Vorbis (scripts/setup.sh installs it). The Ogg stream's serial
number is fixed afterwards, so the same script writes the same bytes.

Run from anywhere: python3 scripts/make_music_data.py. The output is committed."""
import ctypes
import ctypes.util
import math
import os
import random
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "music")
RATE = 8000
SERIAL = 0x42524E4B

# (file, seconds, beats per minute, root frequency, notes per beat, seed, drums)
TRACKS = [
    ("menu.ogg", 32, 90, 196.0, 1, 11, False),
    ("track_a.ogg", 32, 75, 220.0, 1, 12, False),
    ("track_b.ogg", 24, 80, 174.6, 2, 13, False),
    ("battle.ogg", 24, 120, 146.8, 2, 14, True),
    ("conversation.ogg", 24, 60, 261.6, 1, 15, False),
    ("credits.ogg", 32, 90, 233.1, 2, 16, False),
]

PENTATONIC = [0, 2, 4, 7, 9, 12, 14, 16]


def render(seconds, bpm, root, per_beat, seed, drums):
    rng = random.Random(seed)
    n = seconds * RATE
    out = [0.0] * n
    # The drone: root and fifth, breathing slowly (whole cycles in the loop).
    breath = 2.0 * math.pi * max(1, round(seconds / 8)) / n
    for i in range(n):
        t = i / RATE
        swell = 0.6 + 0.4 * math.sin(breath * i)
        out[i] = 0.05 * swell * (math.sin(2 * math.pi * root / 2 * t) + 0.6 * math.sin(2 * math.pi * root * 0.75 * t))
    # The tune: a stepwise walk over the scale, a rest now and then.
    step = 60.0 / bpm / per_beat
    count = int(seconds / step)
    degree = 2
    tail = int(1.5 * RATE)
    for k in range(count):
        if rng.random() < 0.2:
            continue
        degree = max(0, min(len(PENTATONIC) - 1, degree + rng.choice([-2, -1, -1, 1, 1, 2])))
        freq = root * 2 ** (PENTATONIC[degree] / 12.0)
        start = int(k * step * RATE)
        for j in range(tail):
            t = j / RATE
            v = 0.14 * math.exp(-t / 0.45) * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t))
            out[(start + j) % n] += v * min(1.0, j / 40.0)
    if drums:
        beat = 60.0 / bpm
        for k in range(int(seconds / beat)):
            start = int(k * beat * RATE)
            for j in range(int(0.12 * RATE)):
                v = rng.uniform(-1.0, 1.0) * 0.08 * math.exp(-j / (0.03 * RATE))
                v += 0.12 * math.exp(-j / (0.05 * RATE)) * math.sin(2 * math.pi * 55.0 * j / RATE)
                out[(start + j) % n] += v
    return out


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def write_ogg(path, samples):
    sf = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    sf.sf_open.restype = ctypes.c_void_p
    sf.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    sf.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    sf.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
    sf.sf_writef_float.restype = ctypes.c_int64
    sf.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo(0, RATE, 1, 0x200000 | 0x0060, 0, 0)  # SF_FORMAT_OGG | SF_FORMAT_VORBIS
    handle = sf.sf_open(path.encode(), 0x20, ctypes.byref(info))
    if not handle:
        raise SystemExit("libsndfile cannot write Ogg Vorbis: " + path)
    quality = ctypes.c_double(0.1)
    sf.sf_command(handle, 0x1300, ctypes.byref(quality), ctypes.sizeof(quality))  # SFC_SET_VBR_ENCODING_QUALITY
    buffer = (ctypes.c_float * len(samples))(*samples)
    written = sf.sf_writef_float(handle, buffer, len(samples))
    sf.sf_close(handle)
    if written != len(samples):
        raise SystemExit("short write: " + path)
    fix_serial(path)


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def fix_serial(path):
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = 0
    while at < len(data):
        if data[at:at + 4] != b"OggS":
            raise SystemExit("not an Ogg page at %d: %s" % (at, path))
        segments = data[at + 26]
        size = 27 + segments + sum(data[at + 27:at + 27 + segments])
        struct.pack_into("<I", data, at + 14, SERIAL)
        struct.pack_into("<I", data, at + 22, 0)
        struct.pack_into("<I", data, at + 22, ogg_crc(data[at:at + size]))
        at += size
    with open(path, "wb") as f:
        f.write(data)


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, seconds, bpm, root, per_beat, seed, drums in TRACKS:
        write_ogg(os.path.join(ROOT, name), render(seconds, bpm, root, per_beat, seed, drums))


if __name__ == "__main__":
    main()
