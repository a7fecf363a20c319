#!/usr/bin/env python3
"""Writes data/textures/damage_1.tga, the scorch a hit stamps into a damage map:
32 x 32, a ragged round blot whose alpha is its coverage and whose grey is its
char (white where it does not reach), as a run-length coded 32-bit TGA.

Run from anywhere: python3 scripts/make_damage_texture.py. The output is committed."""
import math
import os
import struct

SIZE = 32
PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "textures", "damage_1.tga")


def noise(i):
    """A fixed pseudo-random value in 0..1 for an integer."""
    i = (i * 2654435761) & 0xFFFFFFFF
    i ^= i >> 13
    return ((i * 40503) & 0xFFFF) / 65535.0


def pixel(x, y):
    dx, dy = x - (SIZE - 1) / 2, y - (SIZE - 1) / 2
    distance = math.hypot(dx, dy)
    sector = int((math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 16) % 16
    radius = 11.5 + 3.0 * noise(sector)
    coverage = max(0.0, min(1.0, (radius - distance) / 3.0))
    if coverage == 0.0:
        return (255, 255, 255, 0)
    char = 255 - int(110 * coverage * (0.6 + 0.4 * noise(x * 31 + y)))
    return (char, char, char, int(round(255 * coverage)))


def rle_rows(pixels):
    """Run-length packets per row: repeats of one pixel, or runs of differing ones."""
    out = b""
    for row in range(SIZE):
        line = pixels[row * SIZE:(row + 1) * SIZE]
        i = 0
        while i < SIZE:
            run = 1
            while i + run < SIZE and run < 128 and line[i + run] == line[i]:
                run += 1
            if run > 1:
                out += bytes((0x80 | (run - 1),)) + line[i]
                i += run
                continue
            start = i
            while i < SIZE and i - start < 128 and (i + 1 >= SIZE or line[i + 1] != line[i]):
                i += 1
            out += bytes((i - start - 1,)) + b"".join(line[start:i])
    return out


def main():
    pixels = [bytes((b, g, r, a)) for y in range(SIZE) for x in range(SIZE) for r, g, b, a in [pixel(x, y)]]
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, SIZE, SIZE, 32, 0x28)
    os.makedirs(os.path.dirname(PATH), exist_ok=True)
    with open(PATH, "wb") as f:
        f.write(header + rle_rows(pixels))


if __name__ == "__main__":
    main()
