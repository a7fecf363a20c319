#!/usr/bin/env python3
"""Writes the short video clips of data/cutscenes (Windows Media video in ASF
files, each with a sound track of its own) with the ffmpeg program, and the
tests' own clips of tests/support/clips.

The game's clips are small scenes: sky and sun, a sea with moving waves and a
ship sailing across it. The intro fades the title in; each hero's cutscene
shows the hero's ship under its own sail, the hero's name fading in above it.
Their sound is the surf rising and falling with a few plucked notes over it:
a fanfare for the intro, a ship's bell struck twice for the menu's loop, and a
phrase of its own for each hero.

The tests' clips are test cards that name their clip and frame number in a
thin strip along their bottom edge (a twelfth of the rows, at least 6): 16
cells of W // 16 pixels, the clip's id in the first 8 and the frame number in
the last 8, in binary (most significant bit first, white = 1); columns right of
the last cell are grey. A player never sees them.

Run from anywhere: python3 scripts/make_video_data.py (needs ffmpeg). The output
is committed."""
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
GAME_ROOT = os.path.join(HERE, "..", "data", "cutscenes")
TEST_ROOT = os.path.join(HERE, "..", "tests", "support", "clips")

# The sail of the ship the scenes show, as B, G, R: white, or the hero's colour.
WHITE_SAIL = (235, 240, 245)



def surf_and_notes(notes, note_seconds, swell_seconds):
    """An ffmpeg sound expression: brown surf (white noise through a one-pole
    low pass) swelling once every swell_seconds, and the notes (Hz) one after
    the other, note_seconds each, plucked (each dies away) over it; a note of 0
    is a rest."""
    pitch = "0"
    for k in reversed(range(len(notes))):
        pitch = "if(lt(t,%g),%g,%s)" % ((k + 1) * note_seconds, notes[k], pitch)
    return ("st(1,ld(1)+0.08*(2*random(0)-1-ld(1)));"
            "1.6*ld(1)*(0.55+0.45*sin(2*PI*t/%g))+0.3*sin(2*PI*%s*t)*exp(-5*mod(t,%g))"
            % (swell_seconds, pitch, note_seconds))


# (file, width, height, frames per second, frames, the sound (an ffmpeg sound
#  expression, a tone in Hz, or None), the title fading in or None, the sail)
CLIPS = [
    ("intro_movie.wmv", 160, 120, 15, 30, surf_and_notes([392.0, 523.25, 659.25, 783.99], 0.5, 2.0),
     "brinemark", WHITE_SAIL),
    # The menu's clip loops: its surf swells once a round and the bell rings on the round.
    ("Menuvideo.wmv", 162, 90, 10, 15, surf_and_notes([880.0, 880.0], 0.75, 1.5), None, WHITE_SAIL),
    ("cutscene1_walker.wmv", 128, 96, 10, 12, surf_and_notes([146.83, 220.0, 293.66], 0.4, 1.2), "walker",
     (40, 40, 200)),
    ("cutscene1_jolie.wmv", 128, 96, 10, 12, surf_and_notes([329.63, 415.3, 493.88], 0.4, 1.2), "jolie",
     (170, 50, 150)),
    ("cutscene1_jack.wmv", 128, 96, 10, 12, surf_and_notes([261.63, 392.0, 523.25], 0.4, 1.2), "jack",
     (40, 190, 230)),
]

# The tests' clips: (file, id, label, width, height, frames per second, frames,
#  tone in Hz or None, the card's colour as B, G, R).
TEST_CLIPS = [
    ("marker_intro.wmv", 1, "intro", 160, 120, 15, 30, 440, (90, 60, 30)),
    ("marker_menu.wmv", 2, "menu", 162, 90, 10, 15, None, (30, 90, 60)),
]

# The marker strip's share of the frame's height.
STRIP_SHARE = 12

# 5 x 7 glyphs, one string of five characters per row.
GLYPHS = {
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "b": ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "####."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#...#", ".###."],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "j": ["...#.", ".....", "..##.", "...#.", "...#.", "#..#.", ".##.."],
    "k": ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "m": [".....", ".....", "##.#.", "#.#.#", "#.#.#", "#...#", "#...#"],
    "n": [".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    "o": [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    "r": [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "u": [".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "w": [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def strip_rows(height):
    return max(6, height // STRIP_SHARE)


def text(put, label, x0, y0, scale, bgr):
    for k, ch in enumerate(label):
        for row, line in enumerate(GLYPHS[ch]):
            for col, mark in enumerate(line):
                if mark != "#":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        put(x0 + (k * 6 + col) * scale + dx, y0 + row * scale + dy, bgr)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def paint_scene(put, width, height, number, frames, title, sail):
    """Sky, sun, a sea with waves running left, a ship sailing right under its
    sail; the title, if any, fading in above. Colours are B, G, R."""
    import math
    horizon = int(height * 0.45)
    for y in range(height):
        for x in range(width):
            if y < horizon:
                bgr = mix((175, 120, 70), (230, 215, 200), y / horizon)
                if (x - 0.8 * width) ** 2 + (y - 0.22 * height) ** 2 < (0.07 * height) ** 2:
                    bgr = (170, 235, 250)
            else:
                depth = (y - horizon) / (height - horizon)
                bgr = mix((140, 95, 40), (95, 55, 20), depth)
                # A few long crests, a row apart, running left.
                wave = math.sin(x * 0.12 + number * 0.5) * math.sin(y * 0.9)
                if (y - horizon) % 4 == 2 and wave > 0.55:
                    bgr = mix(bgr, (235, 225, 210), 0.6)
            put(x, y, bgr)
    # The ship: a dark hull, a white sail and a red pennant, rocking a little.
    scale = height / 90.0
    cx = int(width * 0.15 + (width * 0.6) * number / max(1, frames - 1))
    base = horizon + int(height * 0.22) + int(round(math.sin(number * 0.8) * scale))
    hull_w, hull_h = int(34 * scale), int(7 * scale)
    for dy in range(hull_h):
        inset = int(dy * 0.8)
        for x in range(cx - hull_w // 2 + inset, cx + hull_w // 2 - inset // 2):
            put(x, base - hull_h + dy, (25, 45, 80))
    mast = int(26 * scale)
    for dy in range(mast):
        put(cx, base - hull_h - dy, (30, 50, 70))
    for dy in range(int(22 * scale)):
        y = base - hull_h - mast + 3 + dy
        for dx in range(1, int(dy * 0.7) + 1):
            put(cx - dx, y, sail)
    for dx in range(int(6 * scale)):
        put(cx + 1 + dx, base - hull_h - mast + 1, (40, 40, 200))
    if title:
        word = title
        glyph = max(1, width // (len(word) * 6 + 4))
        x0 = (width - len(word) * 6 * glyph) // 2
        y0 = int(height * 0.1)
        fade = min(1.0, number / (frames * 0.5))
        shade = mix((120, 90, 60), (60, 200, 250), fade)
        text(put, word, x0 + 1, y0 + 1, glyph, (40, 30, 20))
        text(put, word, x0, y0, glyph, shade)


def paint_label(put, width, height, label, number, colour):
    picture = height - strip_rows(height)
    for y in range(picture):
        for x in range(width):
            put(x, y, colour)
    words = "%s %02d" % (label, number)
    scale = 2 if len(words) * 12 <= width else 1
    text(put, words, max(0, (width - len(words) * 6 * scale) // 2), max(0, (picture - 7 * scale) // 2), scale,
         (255, 255, 255))


def put_into(pixels, width, height):
    def put(x, y, bgr):
        if 0 <= x < width and 0 <= y < height:
            i = (y * width + x) * 3
            pixels[i:i + 3] = bytes(bgr)
    return put


def scene_bytes(width, height, number, frames, title, sail):
    pixels = bytearray(width * height * 3)
    paint_scene(put_into(pixels, width, height), width, height, number, frames, title, sail)
    return bytes(pixels)


def card_bytes(clip_id, label, width, height, number, colour):
    pixels = bytearray(width * height * 3)
    put = put_into(pixels, width, height)
    paint_label(put, width, height, label, number, colour)
    cell = width // 16
    for y in range(height - strip_rows(height), height):
        for x in range(width):
            if x >= 16 * cell:
                bgr = (128, 128, 128)
            else:
                value = clip_id if x < 8 * cell else number
                bit = (value >> (7 - (x // cell) % 8)) & 1
                bgr = (255, 255, 255) if bit else (0, 0, 0)
            put(x, y, bgr)
    return bytes(pixels)


def encode(out, width, height, fps, frames, sound, quality, data):
    seconds = frames / fps
    cmd = ["ffmpeg", "-y", "-hide_banner", "-loglevel", "error",
           "-f", "rawvideo", "-pix_fmt", "bgr24", "-s", "%dx%d" % (width, height), "-r", str(fps), "-i", "-"]
    if isinstance(sound, str):
        cmd += ["-f", "lavfi", "-i", "aevalsrc=exprs='%s':s=22050:d=%g" % (sound, seconds)]
    elif sound:
        cmd += ["-f", "lavfi", "-i", "sine=frequency=%d:duration=%g:sample_rate=22050" % (sound, seconds)]
    cmd += ["-map", "0:v"] + (["-map", "1:a", "-c:a", "wmav2", "-b:a", "32k", "-ac", "1"] if sound else [])
    cmd += ["-c:v", "wmv2", "-q:v", str(quality), "-g", str(fps), "-fflags", "+bitexact", "-flags", "+bitexact",
            "-map_metadata", "-1", out]
    subprocess.run(cmd, input=data, check=True)
    print("wrote", out)


def main():
    os.makedirs(GAME_ROOT, exist_ok=True)
    os.makedirs(TEST_ROOT, exist_ok=True)
    # Scenes at a coarse quality: small files that still read as a picture.
    for name, width, height, fps, frames, sound, title, sail in CLIPS:
        data = b"".join(scene_bytes(width, height, n, frames, title, sail) for n in range(frames))
        encode(os.path.join(GAME_ROOT, name), width, height, fps, frames, sound, 6, data)
    # The cards finer, so that the marker's black and white cells read true.
    for name, clip_id, label, width, height, fps, frames, tone, colour in TEST_CLIPS:
        data = b"".join(card_bytes(clip_id, label, width, height, n, colour) for n in range(frames))
        encode(os.path.join(TEST_ROOT, name), width, height, fps, frames, tone, 2, data)


if __name__ == "__main__":
    main()
