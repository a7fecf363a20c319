#!/usr/bin/env python3
"""Writes the generated pictures of data/gui: the imageset pictures (and the
CorallineLook imageset file that names its cells), the loading
screens (PNG data under the .dds names the game asks for; CEGUI reads pictures by
content) and the hardware-cursor textures (uncompressed 32-bit TGA).

Run from anywhere: python3 scripts/make_gui_data.py. The output is committed."""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "gui")


def png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9))
    data += chunk(b"IEND", b"")
    write(path, data)


def tga(path, width, height, pixel):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = b"".join(bytes((b, g, r, a)) for y in range(height) for x in range(width) for r, g, b, a in [pixel(x, y)])
    write(path, header + body)


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def arrow(x, y):
    """A 32x32 arrow pointer: white with a black outline, transparent around it."""
    if y >= 24 or x > y // 2 + 1:
        return (0, 0, 0, 0)
    edge = x == 0 or x == y // 2 + 1 or y == 23
    return (0, 0, 0, 255) if edge else (255, 255, 255, 255)


def cross(x, y):
    if (x == 15 or y == 15) and 2 < x < 29 and 2 < y < 29:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


def invalid(x, y):
    d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
    if 11 < d < 14 or (abs(x - y) < 2 and d < 12):
        return (220, 30, 30, 255)
    return (0, 0, 0, 0)


def finger(x, y):
    if 12 <= x <= 16 and 2 <= y <= 28 or 8 <= x <= 24 and 16 <= y <= 28:
        return (255, 230, 200, 255)
    return (0, 0, 0, 0)


def hourglass(x, y):
    w = abs(15.5 - y)
    if 4 <= y <= 27 and abs(x - 15.5) <= w:
        return (230, 200, 120, 255)
    return (0, 0, 0, 0)


CURSORS = [("empty", lambda x, y: (0, 0, 0, 0)), ("default", arrow), ("crosshair", cross),
           ("invalid", invalid), ("finger", finger), ("hourglass", hourglass)]

# Loading-screen pictures: a vertical gradient, each in its own colour.
SCREENS = {
    "loadscreen_start": (20, 60, 110), "loadingscreen": (30, 90, 70), "loadscreen_01": (110, 60, 20),
    "loadscreen_02": (90, 30, 90), "loadscreen_03": (20, 100, 120), "loadscreen_04": (120, 110, 30),
    "loadscreen_05": (60, 60, 60), "loadscreen_06": (130, 40, 40),
    # The strongholds' own screens, by the stronghold's scene type 2 to 5.
    "loadscreen_pirate": (120, 20, 20), "loadscreen_corsair": (20, 40, 130),
    "loadscreen_buccaneer": (100, 80, 20), "loadscreen_brinemark": (30, 110, 100),
}


# CorallineLook imageset: one flat-coloured 8x8 cell per brush, the image being the
# cell's inner 4x4 so that filtering never picks up a neighbour's colour. The order
# only sets the cell positions; the imageset file is written from this list too.
# Panels, lists and windows are opaque, so that neither the world nor a frame
# beneath shows through their text; only Shade lets the button under a cool-down
# overlay show. Backdrop fills a screen that covers the whole screen.
CORALLINE = [
    ("GenericBrush", (255, 255, 255, 255)), ("Panel", (26, 40, 58, 255)),
    ("ButtonNormal", (120, 70, 30, 255)), ("ButtonHover", (170, 110, 40, 255)),
    ("ButtonPushed", (80, 45, 20, 255)), ("ButtonDisabled", (90, 90, 90, 255)),
    ("CheckboxNormal", (230, 215, 180, 255)), ("CheckboxHover", (250, 238, 205, 255)),
    ("CheckboxDisabled", (140, 135, 125, 255)), ("CheckboxMark", (40, 110, 40, 255)),
    ("RadioNormal", (60, 80, 110, 255)), ("RadioHover", (85, 110, 150, 255)),
    ("RadioSelected", (240, 190, 70, 255)), ("RadioDisabled", (75, 75, 80, 255)),
    ("ListboxBackground", (16, 24, 33, 255)), ("ListboxSelectionBrush", (60, 120, 170, 255)),
    ("ScrollbarTrack", (45, 40, 35, 255)), ("ScrollbarThumb", (200, 150, 80, 255)),
    ("ScrollbarThumbHover", (230, 185, 110, 255)), ("ScrollbarThumbPushed", (160, 115, 55, 255)),
    ("FrameBackground", (35, 45, 60, 255)), ("TitlebarActive", (95, 55, 25, 255)),
    ("TitlebarInactive", (70, 60, 50, 255)), ("CloseNormal", (160, 40, 35, 255)),
    ("CloseHover", (210, 70, 60, 255)), ("ClosePushed", (110, 25, 20, 255)),
    ("TabNormal", (70, 60, 50, 255)), ("TabHover", (110, 90, 65, 255)),
    ("TabSelected", (150, 105, 50, 255)), ("TabPane", (40, 36, 32, 255)),
    ("BlueWindow", (40, 80, 140, 255)), ("RedWindow", (140, 35, 35, 255)),
    ("YellowFrame", (245, 200, 40, 255)), ("RedFrame", (210, 40, 40, 255)),
    ("Shade", (10, 15, 20, 170)), ("Backdrop", (12, 18, 26, 255)),
]


def coralline():
    png("imagesets/CorallineLook.png", 8 * len(CORALLINE), 8, lambda x, y: CORALLINE[x // 8][1])
    lines = ['<?xml version="1.0" ?>',
             "<!-- Written by scripts/make_gui_data.py: the flat brushes the CorallineLook widgets draw with. -->",
             '<Imageset version="2" name="CorallineLook" imagefile="CorallineLook.png" nativeHorzRes="1280"'
             ' nativeVertRes="720" autoScaled="false">']
    for i, (name, _) in enumerate(CORALLINE):
        lines.append('    <Image name="%s" xPos="%d" yPos="2" width="4" height="4" />' % (name, 8 * i + 2))
    lines.append("</Imageset>")
    write("imagesets/CorallineLook.imageset", ("\n".join(lines) + "\n").encode())


def main():
    coralline()
    # Cursors imageset: six 32x32 cursors side by side, in CURSOR_TYPES order.
    png("imagesets/Cursors.png", 32 * len(CURSORS), 32, lambda x, y: CURSORS[x // 32][1](x % 32, y))
    for name, draw in CURSORS:
        tga("textures/cursors/%s.tga" % name, 32, 32, draw)
    for name, (r, g, b) in SCREENS.items():
        png("textures/%s.dds" % name, 64, 36,
            lambda x, y, r=r, g=g, b=b: (min(255, r + y * 3), min(255, g + y * 3), min(255, b + y * 3), 255))


if __name__ == "__main__":
    main()


# Hero and special-weapon choice --------------------------------------------------
# Imagesets of the new-game pages, each written with its picture. Images lie side
# by side in one row; each entry is (name, width, height, pixel(x, y)).

def imageset(name, note, images):
    width = sum(w for _, w, _, _ in images)
    height = max(h for _, _, h, _ in images)
    spans = []
    x0 = 0
    for image_name, w, h, draw in images:
        spans.append((x0, w, h, draw))
        x0 += w

    def pixel(x, y):
        for start, w, h, draw in spans:
            if start <= x < start + w:
                return draw(x - start, y) if y < h else (0, 0, 0, 0)
        return (0, 0, 0, 0)

    png("imagesets/%s.png" % name, width, height, pixel)
    lines = ['<?xml version="1.0" ?>', "<!-- %s (made by scripts/make_gui_data.py) -->" % note,
             '<Imageset version="2" name="%s" imagefile="%s.png" nativeHorzRes="1280" nativeVertRes="720" '
             'autoScaled="false">' % (name, name)]
    x0 = 0
    for image_name, w, h, _ in images:
        lines.append('    <Image name="%s" xPos="%d" yPos="0" width="%d" height="%d" />' % (image_name, x0, w, h))
        x0 += w
    lines.append("</Imageset>")
    write("imagesets/%s.imageset" % name, ("\n".join(lines) + "\n").encode())


def ball(colour):
    def draw(x, y):
        d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
        if d > 7:
            return (0, 0, 0, 0)
        if d > 5.5:
            return (30, 25, 20, 255)
        return colour
    return draw


def half_ball(left, right):
    full, empty = ball(left), ball(right)
    return lambda x, y: full(x, y) if x < 8 else empty(x, y)


def portrait(coat, skin=(230, 190, 150, 255), frame=None):
    """A standing figure on a sea-blue ground: head, coat and legs."""
    def draw(x, y):
        if frame and (x < 3 or x > 124 or y < 3 or y > 188):
            return frame
        if (x - 64) ** 2 + (y - 50) ** 2 < 22 ** 2:
            return skin
        if 36 <= x <= 92 and 74 <= y <= 140:
            return coat
        if (44 <= x <= 58 or 70 <= x <= 84) and 140 < y <= 180:
            return (40, 30, 25, 255)
        return (30, 60 + y // 4, 90 + y // 3, 255)
    return draw


def icon(colour, shape):
    def draw(x, y):
        if x in (0, 31) or y in (0, 31):
            return (60, 40, 20, 255)
        return colour if shape(x, y) else (25, 20, 15, 255)
    return draw


def weapon(colour, shape):
    def draw(x, y):
        return colour if shape(x, y) else (0, 0, 0, 0)
    return draw


def empty_preview(x, y):
    """A save without a picture: a dark frame around a faint sea."""
    if x < 3 or x > 156 or y < 3 or y > 96:
        return (90, 60, 30, 255)
    return (20, 35 + y // 4, 55 + y // 3, 255)


def new_game_imagesets():
    imageset("GUI_Window_01", "Window pieces: the power balls of the hero rows, the empty save preview",
             window_01_images())
    hero_and_weapon_imagesets()


def window_01_images():
    return [("PowerBallBlue", 16, 16, ball((70, 150, 230, 255))), ("PowerBallNone", 16, 16, ball((60, 55, 50, 255))),
            ("LoadEmptyWindow", 160, 100, empty_preview),
            # The ship panels' rows show half a ball for half a point.
            ("PowerBallHalf", 16, 16, half_ball((70, 150, 230, 255), (60, 55, 50, 255)))]


def with_skill_states(images):
    """Each skill picture SkillNNormal also hovered (lighter) and disabled (grey)."""
    out = list(images)
    for name, w, h, draw in images:
        if name.startswith("Skill") and name.endswith("Normal") and name != "Skill3Normal":
            out.append((name + "Hover", w, h, lambda x, y, d=draw: tuple(min(255, c + 50) for c in d(x, y)[:3]) + (255,)))
            out.append((name + "Disabled", w, h, lambda x, y, d=draw: (sum(d(x, y)[:3]) // 3,) * 3 + (255,)))
    return out


def skill_button_images():
    return [("Skill0Normal", 32, 32, icon((200, 200, 220, 255), lambda x, y: abs(x - 16) + abs(y - 16) < 10)),
            ("Skill1Normal", 32, 32, icon((220, 120, 40, 255), lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 < 100)),
            ("Skill2Normal", 32, 32, icon((160, 60, 160, 255), lambda x, y: 8 <= x <= 24 and 8 <= y <= 24)),
            # The tutorial window's icon: a question mark.
            ("Skill3Normal", 32, 32, icon((90, 190, 230, 255), lambda x, y: 9 <= y <= 12 and 11 <= x <= 21
                                          or 12 <= y <= 16 and 18 <= x <= 21 or 16 <= y <= 19 and 14 <= x <= 21
                                          or 19 <= y <= 21 and 14 <= x <= 17 or 24 <= y <= 26 and 14 <= x <= 17)),
            # The potion HUD's first slot starts with this picture.
            ("Potion1", 32, 32, icon((70, 110, 220, 255), lambda x, y: (x - 16) ** 2 + (y - 19) ** 2 < 64
                                     or (12 <= x <= 20 and 5 <= y <= 12)))]


def buttons_01_images():
    """The skill buttons with their states, the tutorial icon and the first potion."""
    return with_skill_states(skill_button_images())


def hero_and_weapon_imagesets():
    gold = (240, 200, 90, 255)
    heroes = [("Walker", (150, 40, 30, 255)), ("Jolie", (40, 110, 60, 255)), ("Jack", (60, 60, 140, 255))]
    images = []
    for name, coat in heroes:
        images.append((name, 128, 192, portrait(coat)))
        images.append((name + "Selected", 128, 192, portrait(coat, frame=gold)))
    # The land HUD's portrait button of the player's character.
    for name, coat in heroes:
        images.append((name + "Normal", 128, 192, portrait(coat)))
        images.append((name + "Hover", 128, 192, portrait(coat, frame=(250, 240, 200, 255))))
        images.append((name + "Disabled", 128, 192, portrait((90, 90, 90, 255), skin=(150, 150, 150, 255))))
    # The radar's indicator of the player's character: head and shoulders.
    for name, coat in heroes:
        images.append((name + "Mini", 36, 36, lambda x, y, d=portrait(coat): d(28 + 2 * x, 14 + 2 * y)))
    imageset("CharacterImages_01", "The three heroes, plain and framed as chosen", images)
    imageset("Buttons_01", "Skill buttons: the heroes' perks", with_skill_states(skill_button_images()))
    imageset("SpecialWeapons_01", "The special weapons offered at the start of a new game",
             [("Mine", 64, 64, weapon((70, 70, 75, 255), lambda x, y: (x - 32) ** 2 + (y - 34) ** 2 < 22 ** 2
                                      or (abs(x - 32) < 3 and 4 < y < 14))),
              ("Mortar", 64, 64, weapon((110, 90, 60, 255), lambda x, y: 14 <= x <= 50 and 30 <= y <= 58
                                        or 24 <= x <= 40 and 8 <= y < 30)),
              ("StinkBomb", 64, 64, weapon((120, 160, 60, 255), lambda x, y: (x - 32) ** 2 + (y - 40) ** 2 < 18 ** 2
                                           or (x - 24) ** 2 + (y - 14) ** 2 < 6 ** 2
                                           or (x - 40) ** 2 + (y - 10) ** 2 < 5 ** 2)),
              # A pirate curled into a ball: round body, head on top.
              ("HumanCannonBall", 64, 64, weapon((200, 150, 110, 255), lambda x, y: (x - 32) ** 2 + (y - 38) ** 2 < 17 ** 2
                                                 or (x - 32) ** 2 + (y - 13) ** 2 < 8 ** 2))])


if __name__ == "__main__":
    new_game_imagesets()


# Captain's log ------------------------------------------------------------------
# The row icons of the log: a faction mission's flag and a story mission's scroll.

def mission_imagesets():
    imageset("ShipIcons_01", "Ship log icons: the kinds of missions", ship_icons_01_images())


def ship_icons_01_images():
    def flag(x, y):
        return 4 <= x <= 6 and 3 <= y <= 28 or 7 <= x <= 26 and 4 <= y <= 16
    def scroll(x, y):
        return 6 <= x <= 25 and 5 <= y <= 26 and not (10 <= x <= 21 and y in (10, 14, 18, 22))
    return [("MissionFaction", 32, 32, icon((180, 40, 40, 255), flag)),
            ("MissionStory", 32, 32, icon((225, 205, 150, 255), scroll)),
            # A town's wealth on its name tag, one ball a point.
            ("PowerBallYellow", 16, 16, ball((240, 200, 60, 255)))]


# Save and load screens ------------------------------------------------------------
# The heroes' faces on the saved slots (Player1..3 in the order Walker, Jack, Jolie)
# and the selection brush of the slot lists.

def face(coat, hair):
    def draw(x, y):
        d = ((x - 31.5) ** 2 + (y - 30) ** 2) ** 0.5
        if y >= 52:
            return coat
        if d < 20 and y < 18:
            return hair
        if d < 20:
            return (230, 190, 150, 255)
        return (30, 60 + y // 2, 90 + y // 2, 255)
    return draw


def player_faces():
    return [("Player1Normal", 64, 64, face((150, 40, 30, 255), (60, 40, 20, 255))),
            ("Player2Normal", 64, 64, face((60, 60, 140, 255), (20, 20, 20, 255))),
            ("Player3Normal", 64, 64, face((40, 110, 60, 255), (170, 60, 30, 255)))]


# The small faces of the units (a unit type's image with "Mini") on the radar's unit
# indicators and the player ship panel's crew rows, and the empty place that pads a
# row of them.
UNIT_FACE_COLOURS = [("Walker", (150, 40, 30, 255), (60, 40, 20, 255)),
                     ("Jolie", (60, 60, 140, 255), (20, 20, 20, 255)),
                     ("Jack", (40, 110, 60, 255), (170, 60, 30, 255)),
                     ("HeroCorsair", (70, 70, 160, 255), (90, 60, 30, 255)),
                     ("HeroBuccaneer", (50, 120, 70, 255), (30, 30, 30, 255)),
                     ("HeroPirate", (160, 50, 40, 255), (200, 170, 80, 255)),
                     ("PirateBasic", (120, 40, 30, 255), (50, 30, 20, 255)),
                     ("BrinemarkBasic", (90, 90, 90, 255), (40, 40, 40, 255)),
                     ("BrinemarkRanged", (110, 100, 80, 255), (40, 40, 40, 255)),
                     ("ColonialBasic", (170, 30, 30, 255), (220, 220, 220, 255)),
                     ("Castaway", (150, 130, 90, 255), (120, 80, 40, 255)),
                     ("Quickdraw", (80, 50, 30, 255), (20, 20, 20, 255)),
                     ("CorsairBasic", (60, 110, 70, 255), (150, 70, 30, 255)),
                     ("PirateAdvanced", (140, 30, 40, 255), (30, 30, 30, 255)),
                     ("Rocketeer", (70, 80, 150, 255), (200, 160, 60, 255))]


def unit_face_mini_images():
    def small(draw):
        return lambda x, y: draw(x * 64 // 36, y * 64 // 36)

    def empty(x, y):
        edge = x in (0, 35) or y in (0, 35)
        return (90, 70, 50, 200) if edge else (30, 25, 20, 120)

    return ([(name + "Mini", 36, 36, small(face(coat, hair))) for name, coat, hair in UNIT_FACE_COLOURS] +
            [("EmptySmallMini", 36, 36, empty)])


def save_load_imagesets():
    imageset("UnitFaces_01", "The heroes' faces shown with a saved game, the units' small faces",
             player_faces() + unit_face_mini_images())
    imageset("MenuElements_01", "Menu pieces: the selection brush of the slot lists",
             [("ListboxSelection", 8, 8, lambda x, y: (120, 80, 30, 200))])


if __name__ == "__main__":
    mission_imagesets()
    save_load_imagesets()


# Radar ---------------------------------------------------------------------------
# The sea radar's indicator pieces (64x64 around the target; the arrow points up
# and is turned by the game), the small unit faces the indicators show, and the
# land radar's border marker (a texture of its own, drawn as a screen mask).

def radar_imagesets():
    def ring(r0, r1, colour):
        def draw(x, y):
            d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
            return colour if r0 <= d <= r1 else (0, 0, 0, 0)
        return draw

    def target_cross(x, y):
        d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
        if 14 <= d <= 17 or ((abs(x - 31.5) < 2 or abs(y - 31.5) < 2) and 6 < d < 26):
            return (230, 40, 30, 255)
        return (0, 0, 0, 0)

    def compass(x, y):
        dx, dy = abs(x - 31.5), abs(y - 31.5)
        if dx + dy * 3 < 28 or dy + dx * 3 < 28:
            return (240, 200, 60, 255)
        return (0, 0, 0, 0)

    def arrow_up(x, y):
        # A notch on the ring's top edge, pointing out of it: broad at the ring,
        # its tip at the picture's edge.
        if y < 14 and abs(x - 31.5) < y * 0.8:
            return (250, 230, 180, 255)
        return (0, 0, 0, 0)

    def flag(colour):
        return lambda x, y: colour if (3 <= x <= 5 and 2 <= y <= 29) or (6 <= x <= 27 and 3 <= y <= 15) else (0, 0, 0, 0)

    imageset("Radar_01", "Radar indicator pieces",
             [("Cross", 64, 64, target_cross),
              ("CloseMarker", 64, 64, ring(20, 23, (240, 220, 90, 255))),
              ("CompassCross", 64, 64, compass),
              ("UnitArrow", 64, 64, arrow_up),
              ("UnitGlow", 64, 64, ring(17, 24, (230, 40, 30, 170))),
              ("UnitFrame", 32, 32, lambda x, y: (60, 40, 20, 255) if x in (0, 31) or y in (0, 31) else (0, 0, 0, 0)),
              ("Faction1", 32, 32, flag((30, 30, 30, 255))),
              ("Faction2", 32, 32, flag((180, 40, 40, 255))),
              ("Faction3", 32, 32, flag((40, 90, 180, 255)))])
    # The land radar's marker: a red pennant on a dark disc, 64 pixels.
    def land_marker(x, y):
        d = ((x - 31.5) ** 2 + (y - 31.5) ** 2) ** 0.5
        if d > 26:
            return (0, 0, 0, 0)
        if d > 23:
            return (20, 15, 10, 255)
        if (20 <= x <= 23 and 14 <= y <= 50) or (24 <= x <= 46 and 14 <= y <= 30 and y - 14 < (46 - x) * 0.75):
            return (210, 40, 30, 255)
        return (40, 55, 70, 220)
    png("textures/radar/LandRadarMarker.png", 64, 64, land_marker)

    # The marked places at sea on the world map: each a gold sign of its own on the
    # same dark disc, so that markers side by side on the border tell their places
    # apart: crossed swords (the sea battle), a tentacle (the kraken's sea), a crown
    # (the queen's isle) and a whale's tail (the whalers' water).
    gold = (240, 200, 60, 255)

    def marked_place(sign):
        def draw(x, y):
            u, v = x - 31.5, y - 31.5
            d = (u * u + v * v) ** 0.5
            if d > 26:
                return (0, 0, 0, 0)
            if d > 23:
                return (20, 15, 10, 255)
            return gold if sign(u, v) else (40, 55, 70, 220)
        return draw

    def triangle(u, v, a, b, c):
        def side(p, q):
            return (q[0] - p[0]) * (v - p[1]) - (q[1] - p[1]) * (u - p[0])
        s1, s2, s3 = side(a, b), side(b, c), side(c, a)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)

    def swords(u, v):
        blade = abs(u - v) < 2.5 or abs(u + v) < 2.5
        guard = (abs(u + v + 16) < 2.5 and abs(u - v) < 9) or (abs(u - v - 16) < 2.5 and abs(u + v) < 9)
        return (blade and abs(u) < 13 and abs(v) < 13 and v > -13) or guard

    def tentacle(u, v):
        if v < -16 or v > 15:
            return False
        width = 1.5 + (v + 16) * 0.12
        return abs(u - 7 * math.sin((v + 16) / 6.0)) < width

    def crown(u, v):
        band = 0 <= v <= 9 and abs(u) <= 14
        spikes = any(triangle(u, v, (cx - 5, 1), (cx, -15), (cx + 5, 1)) for cx in (-10, 0, 10))
        tips = any((u - cx) ** 2 + (v + 15) ** 2 < 7 for cx in (-10, 0, 10))
        return band or spikes or tips

    def whale_tail(u, v):
        stem = abs(u) < 2.5 + v * 0.12 and 0 <= v <= 16

        def fluke(side):
            # A leaf from the stem's top up and out.
            du, dv = side * u - 9.0, v + 5.0
            a = (du * 18 + dv * -12) / 21.6
            b = (-du * -12 + dv * 18) / 21.6
            return (a / 11.5) ** 2 + (b / 5.0) ** 2 <= 1.0
        return stem or fluke(1) or fluke(-1)

    for name, sign in (("SeaBattle", swords), ("Kraken", tentacle), ("Queen", crown), ("Whalers", whale_tail)):
        png("textures/radar/MarkedPlace%s.png" % name, 64, 64, marked_place(sign))


if __name__ == "__main__":
    radar_imagesets()


# Health bars ------------------------------------------------------------------------
# GUI_Window_01 again, with the bars over ships, soldiers and buildings after the
# pieces above: the player's look, its low-health look and the enemy look, each a
# fill and the background it sits in.

def bar_fill(colour):
    light = tuple(min(255, c + 60) for c in colour[:3]) + (255,)
    return lambda x, y: light if y < 2 else colour


def bar_background(edge):
    return lambda x, y: edge if x in (0, 55) or y in (0, 7) else (20, 15, 10, 220)


def health_bar_images():
    return [("HealthBarPlayer", 56, 8, bar_fill((60, 170, 60, 255))),
            ("HealthBarPlayerBG", 56, 8, bar_background((40, 30, 20, 255))),
            ("HealthBarPlayerLowHp", 56, 8, bar_fill((210, 150, 40, 255))),
            ("HealthBarPlayerLowHpBG", 56, 8, bar_background((230, 40, 30, 255))),
            ("HealthBarEnemy", 56, 8, bar_fill((190, 40, 35, 255))),
            ("HealthBarEnemyBG", 56, 8, bar_background((90, 20, 15, 255)))]


if __name__ == "__main__":
    imageset("GUI_Window_01", "Window pieces: the power balls of the hero rows, the empty save preview, the health bars",
             window_01_images() + health_bar_images())


# Sea battle HUD ------------------------------------------------------------------------
# ShipIcons_01 again with the HUD's pictures after the pieces above: the test ships
# by their icon names ("<icon>Normal") and every special weapon the ship yard sells
# by its projectile type number, large on the HUD ("Weapon<n>Normal") and small in
# the ship panels' rows ("Weapon<n>Icon").

SHIP_ICONS = [("Sloop", (150, 110, 60, 255), 1), ("Frigate", (110, 70, 40, 255), 2)]

# Projectile type number, colour and shape of each special weapon.
SPECIAL_WEAPONS = [
    (3, (200, 200, 210, 255), lambda u, v: abs(u - v) < 0.08 and 0.15 < u < 0.85 or u > 0.7 and v > 0.55 and u - v < 0.3),
    (4, (70, 70, 75, 255), lambda u, v: (u - 0.5) ** 2 + (v - 0.55) ** 2 < 0.1 or abs(u - 0.5) < 0.05 and v < 0.3),
    (5, (110, 90, 60, 255), lambda u, v: 0.2 <= u <= 0.8 and 0.5 <= v <= 0.9 or 0.35 <= u <= 0.65 and 0.1 <= v < 0.5),
    (6, (230, 150, 40, 255), lambda u, v: any((u - cx) ** 2 + (v - cy) ** 2 < 0.012
                                              for cx, cy in ((0.3, 0.3), (0.7, 0.3), (0.5, 0.55), (0.3, 0.75), (0.7, 0.75)))),
    (7, (210, 60, 40, 255), lambda u, v: abs(u - 0.5) < 0.1 and 0.15 < v < 0.85 or abs(u - 0.5) < 0.25 and v > 0.7),
    (8, (200, 150, 110, 255), lambda u, v: (u - 0.5) ** 2 + (v - 0.6) ** 2 < 0.07 or (u - 0.5) ** 2 + (v - 0.2) ** 2 < 0.015),
    (9, (120, 80, 40, 255), lambda u, v: 0.3 <= u <= 0.7 and 0.2 <= v <= 0.8 and not abs(v - 0.5) < 0.04),
    (10, (120, 160, 60, 255), lambda u, v: (u - 0.5) ** 2 + (v - 0.6) ** 2 < 0.06 or (u - 0.35) ** 2 + (v - 0.2) ** 2 < 0.01),
]


def ship_picture(hull, masts):
    def draw(x, y):
        u, v = x / 63.0, y / 63.0
        if 0.62 <= v <= 0.8 and 0.1 + (v - 0.62) <= u <= 0.9 - (v - 0.62):
            return hull
        for m in range(masts):
            mx = 0.5 if masts == 1 else 0.35 + 0.3 * m
            if abs(u - mx) < 0.02 and 0.15 <= v < 0.62:
                return (60, 40, 20, 255)
            if 0.2 <= v <= 0.55 and mx + 0.03 <= u <= mx + 0.03 + 0.25 * (v - 0.15):
                return (240, 235, 215, 255)
        return (30, 60 + y // 2, 90 + y // 2, 255)
    return draw


def special_weapon_picture(colour, shape, size):
    def draw(x, y):
        if x in (0, size - 1) or y in (0, size - 1):
            return (60, 40, 20, 255)
        return colour if shape(x / (size - 1.0), y / (size - 1.0)) else (25, 20, 15, 255)
    return draw


def sea_hud_images():
    images = [(name + "Normal", 64, 64, ship_picture(hull, masts)) for name, hull, masts in SHIP_ICONS]
    for number, colour, shape in SPECIAL_WEAPONS:
        images.append(("Weapon%dNormal" % number, 64, 64, special_weapon_picture(colour, shape, 64)))
        images.append(("Weapon%dIcon" % number, 32, 32, special_weapon_picture(colour, shape, 32)))
    return images


# Land head-up display ------------------------------------------------------------------
# UnitFaces_01 again, with the portrait buttons of the heroes and units of the game
# script's unit table (its image names) after the saved games' faces: each normal,
# hovered, greyed and framed as selected.

def land_unit_faces():
    # The player's characters first: the sea HUD's hero button shows them.
    units = [("Walker", (150, 40, 30, 255), (60, 40, 20, 255)),
             ("Jolie", (40, 110, 60, 255), (170, 60, 30, 255)),
             ("Jack", (60, 60, 140, 255), (20, 20, 20, 255)),
             ("HeroCorsair", (40, 110, 60, 255), (170, 60, 30, 255)),
             ("HeroBuccaneer", (60, 60, 140, 255), (20, 20, 20, 255)),
             ("HeroPirate", (150, 40, 30, 255), (60, 40, 20, 255)),
             ("PirateBasic", (120, 50, 40, 255), (40, 30, 20, 255)),
             ("BrinemarkBasic", (200, 200, 210, 255), (90, 70, 40, 255)),
             ("BrinemarkRanged", (170, 180, 200, 255), (90, 70, 40, 255)),
             ("ColonialBasic", (180, 40, 40, 255), (230, 230, 230, 255)),
             ("Castaway", (150, 130, 90, 255), (120, 90, 40, 255)),
             ("Quickdraw", (70, 50, 30, 255), (30, 20, 10, 255)),
             ("CorsairBasic", (60, 110, 70, 255), (150, 70, 30, 255)),
             ("PirateAdvanced", (140, 30, 40, 255), (30, 30, 30, 255)),
             ("Rocketeer", (70, 80, 150, 255), (200, 160, 60, 255))]
    images = []
    for name, coat, hair in units:
        plain = face(coat, hair)
        images.append((name + "Normal", 48, 48, lambda x, y, d=plain: d(x * 4 // 3, y * 4 // 3)))
        images.append((name + "Hover", 48, 48,
                       lambda x, y, d=plain: tuple(min(255, c + 40) for c in d(x * 4 // 3, y * 4 // 3)[:3]) + (255,)))
        images.append((name + "Disabled", 48, 48,
                       lambda x, y, d=plain: (sum(d(x * 4 // 3, y * 4 // 3)[:3]) // 3,) * 3 + (255,)))
        images.append((name + "Selected", 48, 48,
                       lambda x, y, d=plain: (240, 200, 90, 255) if x < 3 or x > 44 or y < 3 or y > 44
                       else d(x * 4 // 3, y * 4 // 3)))
    return images


if __name__ == "__main__":
    imageset("ShipIcons_01", "Ship icons: the kinds of missions, the ships and their special weapons",
             ship_icons_01_images() + sea_hud_images())
    imageset("UnitFaces_01", "The heroes' faces shown with a saved game and on the land HUD's unit buttons, the "
             "units' small faces", player_faces() + land_unit_faces() + unit_face_mini_images())


# World map --------------------------------------------------------------------------
# The sea chart behind the map's dots, and the big icons of the named towns and
# strongholds, one per town name key (the map asks for "WorldMap/<key>"). Keys
# the map's icon rule leaves out (str_TOWN_SL..., the black stronghold, a town
# without a name) show as small dots and need no icon.

# The chart is drawn from the world map's own terrain: a pixel is land where the
# height field, split into triangles as the physics splits it, stands above the
# sea at the pixel's centre. World x runs from right to left, y from top to
# bottom, -3000 to 3000 over the picture, as the map places its dots.
CHART_SIZE = 232
CHART_SPAN = 6000.0
CHART_SEA = (150, 185, 205, 255)
CHART_GRID = (110, 145, 170, 255)
CHART_SAND = (225, 205, 150, 255)
CHART_HILL = (130, 165, 95, 255)
CHART_COAST = (105, 80, 50, 255)
WORLD_SCENE = os.path.join(ROOT, "..", "scenes", "world01", "World.vscene")


def world_terrain(path=WORLD_SCENE):
    import xml.etree.ElementTree as ET
    t = ET.parse(path).getroot().find("terrain")
    ox, oy, oz = (float(v) for v in t.get("origin").split("/"))
    sx, sy = (float(v) for v in t.get("size").split("/"))
    nx, ny = (int(v) for v in t.get("samples").split("/"))
    heights = [float(v) for v in t.get("heights").split()]
    return ox, oy, oz, sx, sy, nx, ny, heights


def terrain_height(terrain, x, y):
    """Height above the sea at (x, y); None outside the field."""
    ox, oy, oz, sx, sy, nx, ny, h = terrain
    u, v = (x - ox) / sx * (nx - 1), (y - oy) / sy * (ny - 1)
    if not (0 <= u <= nx - 1 and 0 <= v <= ny - 1):
        return None
    i, j = min(int(u), nx - 2), min(int(v), ny - 2)
    fx, fy = u - i, v - j
    h00, h10, h01, h11 = h[j * nx + i], h[j * nx + i + 1], h[(j + 1) * nx + i], h[(j + 1) * nx + i + 1]
    if fx + fy <= 1:
        z = h00 + fx * (h10 - h00) + fy * (h01 - h00)
    else:
        z = h11 + (1 - fx) * (h01 - h11) + (1 - fy) * (h10 - h11)
    return oz + z


def chart_world_point(x, y):
    step = CHART_SPAN / CHART_SIZE
    return CHART_SPAN / 2 - (x + 0.5) * step, (y + 0.5) * step - CHART_SPAN / 2


def make_sea_chart():
    terrain = world_terrain()
    size = CHART_SIZE
    height = [[terrain_height(terrain, *chart_world_point(x, y)) for x in range(size)] for y in range(size)]
    land = [[h is not None and h > 0 for h in row] for row in height]

    def draw(x, y):
        if land[y][x]:
            shore = any(not land[y + dy][x + dx] for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
                        if 0 <= x + dx < size and 0 <= y + dy < size)
            if shore:
                return CHART_COAST
            return CHART_HILL if height[y][x] > 8 else CHART_SAND
        wx, wy = chart_world_point(x, y)
        step = CHART_SPAN / size
        # A line every 1000 units, where it falls between this pixel and the next.
        if any(abs(w / 1000.0 - round(w / 1000.0)) * 1000.0 < step / 2 for w in (wx, wy)):
            return CHART_GRID
        return CHART_SEA
    return draw


# A town's icon is a small house with its doorstep on the town's point, which the
# map puts 38 pixels right of and 30 below the icon's corner; the rest of the icon
# is clear, so that the island the town stands on shows around it.
TOWN_ICON_POINT = (38, 30)


def town_icon(roof):
    px, py = TOWN_ICON_POINT
    wall, outline = (235, 220, 185, 255), (60, 45, 30, 255)

    def inside(x, y):
        body = px - 4 <= x <= px + 4 and py - 5 <= y <= py
        gable = py - 10 <= y < py - 5 and abs(x - px) <= (y - (py - 10)) + 1
        return body, gable

    def draw(x, y):
        body, gable = inside(x, y)
        if not (body or gable):
            return outline if any(any(inside(x + dx, y + dy)) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))) \
                else (0, 0, 0, 0)
        if gable:
            return roof
        if px - 1 <= x <= px + 1 and y >= py - 2:
            return outline
        return wall
    return draw


def world_map_imageset():
    imageset("WorldMap", "World map: the sea chart and the towns' icons by name key",
             [("SeaChart", CHART_SIZE, CHART_SIZE, make_sea_chart()),
              ("str_TOWN_SALTMARSH", 96, 80, town_icon((40, 70, 160, 255))),
              ("str_TOWN_FORT_AMBER", 96, 80, town_icon((200, 140, 40, 255))),
              ("str_TOWN_STRONGHOLD_PIRATE", 96, 80, town_icon((170, 30, 30, 255))),
              ("str_TOWN_BLACKWATER", 96, 80, town_icon((45, 50, 60, 255))),
              ("str_TOWN_DRIFTWOOD", 96, 80, town_icon((150, 105, 55, 255))),
              ("PlayerDot", 14, 14, ball((250, 250, 250, 255))),
              ("MissionDot", 14, 14, ball((230, 40, 30, 255))),
              ("TownDot", 10, 10, lambda x, y: ball((240, 200, 60, 255))(x * 3 // 2, y * 3 // 2))])


if __name__ == "__main__":
    world_map_imageset()


# Speech ------------------------------------------------------------------------------
# The portraits that conversation lines name for speakers other than the heroes
# (who use their CharacterImages_01 pictures).

def speech_imagesets():
    imageset("SpeechPortraits_01", "Portraits of the speakers in conversations",
             [("Bosun", 128, 192, portrait((110, 70, 40, 255), frame=(60, 40, 20, 255))),
              ("HarbourMaster", 128, 192, portrait((30, 50, 110, 255), frame=(150, 120, 50, 255)))])


if __name__ == "__main__":
    speech_imagesets()


# Barracks ------------------------------------------------------------------------------
# The recruiting screen: the small faces of the units in a hero's slots (a unit
# type's image with "SmallNormal") and the free slot, the large pictures of the units
# the stronghold's buildings train, and the marks of the slots' select buttons.

RECRUITED_UNITS = [("CorsairBasic", (60, 110, 70, 255)), ("PirateAdvanced", (140, 30, 40, 255)),
                   ("Rocketeer", (70, 80, 150, 255))]


def unit_face_small_images():
    def small(draw):
        return lambda x, y: draw(x * 64 // 40, y * 64 // 40)

    def empty(x, y):
        edge = x in (0, 39) or y in (0, 39)
        return (120, 90, 60, 220) if edge else (40, 32, 25, 140)

    return ([(name + "SmallNormal", 40, 40, small(face(coat, hair))) for name, coat, hair in UNIT_FACE_COLOURS] +
            [("EmptySmallNormal", 40, 40, empty)])


def barracks_button_images():
    def ring(x, y):
        return 9 <= ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 <= 12

    def radio(colour):
        return lambda x, y: colour if ring(x, y) else (0, 0, 0, 0)

    def tick(x, y):
        on = (7 <= x <= 13 and abs(y - (x + 10)) <= 2) or (13 <= x <= 25 and abs(y - (36 - x)) <= 2)
        return (90, 200, 80, 255) if on else radio((200, 170, 110, 255))(x, y)

    def cancel(colour):
        def draw(x, y):
            if 7 <= x <= 24 and 7 <= y <= 24 and (abs(x - y) <= 2 or abs(x + y - 31) <= 2):
                return colour
            return (60, 20, 15, 255) if (x - 15.5) ** 2 + (y - 15.5) ** 2 <= 14 ** 2 else (0, 0, 0, 0)
        return draw

    return [("RadioInactive", 32, 32, radio((200, 170, 110, 255))),
            ("RadioInactiveHover", 32, 32, radio((250, 230, 170, 255))),
            ("OkMark", 32, 32, tick),
            ("ButtonCancelNormal", 32, 32, cancel((220, 60, 40, 255))),
            ("ButtonCancelHover", 32, 32, cancel((255, 120, 90, 255)))]


def barracks_imagesets():
    imageset("UnitFaces_01", "The heroes' faces shown with a saved game and on the land HUD's unit buttons, the "
             "units' small faces and their faces in the barracks' slots",
             player_faces() + land_unit_faces() + unit_face_mini_images() + unit_face_small_images())
    imageset("UnitImages_01", "The units the stronghold's buildings train, as the barracks show them",
             [(name, 128, 192, portrait(coat)) for name, coat in RECRUITED_UNITS])


if __name__ == "__main__":
    barracks_imagesets()
# Ship yard -----------------------------------------------------------------------------
# ShipIcons_01 again with the yard's pictures after the HUD's: each ship's picture
# button hovered and framed as chosen, its small list icon, the blueprint mark and
# the upgrades' icons by their name keys. ShipImages_01: the ships large, the
# upgrades' pictures and the colour schemes' samples. BuildingCharacters_01: the
# yard's clerk for each faction. Buttons_01 again with the toolbox's large button.

UPGRADE_PICTURES = [
    ("CopperHull", "str_UPGRADE_COPPER_HULL", (200, 120, 60, 255)),
    ("HeavyShot", "str_UPGRADE_HEAVY_SHOT", (70, 70, 75, 255)),
    ("SwiftRudder", "str_UPGRADE_SWIFT_RUDDER", (150, 110, 60, 255)),
    ("OakPlanking", "str_UPGRADE_OAK_PLANKING", (120, 80, 40, 255)),
    ("LongBarrels", "str_UPGRADE_LONG_BARRELS", (90, 90, 100, 255)),
    ("QuickLoaders", "str_UPGRADE_QUICK_LOADERS", (200, 170, 60, 255)),
]

# Hull, sails and decoration colours of schemes 0 (plain) to 3 (pirate).
SCHEMES = [((150, 110, 60, 255), (240, 235, 215, 255), (200, 190, 170, 255)),
           ((40, 110, 50, 255), (220, 200, 90, 255), (230, 190, 40, 255)),
           ((30, 50, 120, 255), (200, 210, 230, 255), (190, 190, 200, 255)),
           ((30, 25, 25, 255), (170, 30, 30, 255), (220, 40, 40, 255))]


def framed(draw, frame, size):
    return lambda x, y: frame if x < 3 or y < 3 or x >= size - 3 or y >= size - 3 else draw(x, y)


def lighter(draw):
    return lambda x, y: tuple(min(255, c + 40) for c in draw(x, y)[:3]) + (255,)


def shipyard_icon_images():
    images = []
    for name, hull, masts in SHIP_ICONS:
        picture = ship_picture(hull, masts)
        images.append((name + "Hover", 64, 64, lighter(picture)))
        images.append((name + "Selected", 64, 64, framed(picture, (240, 200, 90, 255), 64)))
        images.append((name + "_small", 32, 32, lambda x, y, d=picture: d(2 * x, 2 * y)))
    images.append(("BlueprintSmall", 32, 32, icon((60, 110, 200, 255), lambda x, y: 6 <= x <= 25 and 6 <= y <= 25
                                                  and (x % 6 == 0 or y % 6 == 0))))
    for _, key, colour in UPGRADE_PICTURES:
        images.append((key, 32, 32, icon(colour, lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 < 110)))
    return images


def scheme_sample(colour):
    return lambda x, y: (60, 40, 20, 255) if x in (0, 31) or y in (0, 31) else colour


def ship_images():
    images = [(name, 128, 128, lambda x, y, d=ship_picture(hull, masts): d(x // 2, y // 2))
              for name, hull, masts in SHIP_ICONS]
    for name, _, colour in UPGRADE_PICTURES:
        images.append(("Upgrade" + name, 64, 64, lambda x, y, c=colour: special_weapon_picture(
            c, lambda u, v: 0.2 <= u <= 0.8 and 0.3 <= v <= 0.7, 64)(x, y)))
    for number, (hull, sails, decoration) in enumerate(SCHEMES):
        images.append(("Scheme%dHull" % number, 32, 32, scheme_sample(hull)))
        images.append(("Scheme%dSails" % number, 32, 32, scheme_sample(sails)))
        images.append(("Scheme%dDecoration" % number, 32, 32, scheme_sample(decoration)))
        images.append(("Scheme%dShip" % number, 128, 128,
                       lambda x, y, h=hull, s=sails: (ship_picture(h, 2)(x // 2, y // 2) if ship_picture(h, 2)(x // 2, y // 2)
                                                      != (240, 235, 215, 255) else s)))
    return images


def clerk_images():
    return [("MrQPirate", 128, 192, portrait((150, 30, 30, 255), frame=(40, 30, 25, 255))),
            ("MrQCorsair", 128, 192, portrait((40, 60, 140, 255), frame=(40, 30, 25, 255))),
            ("MrQBuccaneer", 128, 192, portrait((40, 110, 50, 255), frame=(40, 30, 25, 255)))]


def toolbox_button(x, y):
    if x < 2 or y < 2 or x > 61 or y > 61:
        return (60, 40, 20, 255)
    if 12 <= x <= 52 and 26 <= y <= 50:
        return (170, 40, 35, 255)
    if 22 <= x <= 42 and 16 <= y <= 26 and not (26 <= x <= 38 and y >= 20):
        return (90, 90, 95, 255)
    return (30, 25, 20, 255)


if __name__ == "__main__":
    imageset("ShipIcons_01", "Ship icons: the kinds of missions, the ships and their special weapons, the ship "
             "yard's ship buttons, list icons, blueprint mark and upgrade icons",
             ship_icons_01_images() + sea_hud_images() + shipyard_icon_images())
    imageset("ShipImages_01", "The ship yard's large ship pictures, upgrade pictures and colour schemes", ship_images())



# Character screen and inventory ------------------------------------------------------
# GUI_Window_01 again with the level badges and the power bars; Buttons_01 again with
# the skill slots' frames, the skill icons ("<icon>Normal" and the hover look
# "<icon>Disabled" for every icon the game script's skills name) and the inventory's
# item slots; the portraits of the character screen (PlayerInfo_01, by the unit
# templates' type image) and the inventory's large item pictures (Items_01).

def badge(colour):
    def draw(x, y):
        d = ((x - 17.5) ** 2 + (y - 15.5) ** 2) ** 0.5
        if d < 13:
            return colour if d < 10.5 else (60, 40, 20, 255)
        if 10 <= x <= 25 and 26 <= y <= 35 and abs(x - 17.5) >= (y - 26) * 0.8:
            return (150, 30, 30, 255)
        return (0, 0, 0, 0)
    return draw


def character_window_images():
    return [("BadgeFull", 36, 36, badge((240, 200, 70, 255))), ("BadgeEmpty", 36, 36, badge((70, 65, 60, 255))),
            ("PowerBar", 32, 16, bar_fill((70, 150, 230, 255))),
            ("PowerBarBG", 32, 16, lambda x, y: (60, 40, 20, 255) if x in (0, 31) or y in (0, 15) else (20, 15, 10, 220))]


def greyed(draw):
    return lambda x, y: (sum(draw(x, y)[:3]) // 3,) * 3 + (255,)


# The skills the heroes learn, by the icon names of the game script.
LEARNED_SKILL_ICONS = [
    ("SkillSharpBlades", (200, 200, 210, 255), lambda x, y: abs(x - y) < 3 and 6 < x < 26),
    ("SkillSteadyAim", (220, 60, 50, 255), lambda x, y: 6 < ((x - 16) ** 2 + (y - 16) ** 2) ** 0.5 < 10
     or abs(x - 16) < 2 or abs(y - 16) < 2),
    ("SkillQuickHands", (230, 190, 60, 255), lambda x, y: abs(x - 16) + abs(y - 10) < 7 or abs(x - 16) + abs(y - 22) < 7),
    ("SkillThickSkin", (120, 90, 60, 255), lambda x, y: 8 <= x <= 24 and 6 <= y <= 18 or abs(x - 16) < 24 - y),
    ("SkillSeaLegs", (60, 140, 200, 255), lambda x, y: abs(y - 16 - 4 * ((x // 4) % 2)) < 3),
]


def skill_and_item_button_images():
    images = [("SkillBackground", 32, 32, lambda x, y: (240, 200, 90, 255) if x < 3 or x > 28 or y < 3 or y > 28
               else (50, 40, 25, 200)),
              ("SkillEmpty", 32, 32, icon((40, 35, 30, 255), lambda x, y: False))]
    # The active skills keep their pictures; their hover look is the grey one.
    for name, _, _, draw in skill_button_images()[:3]:
        images.append((name[:-len("Normal")] + "Disabled", 32, 32, greyed(draw)))
    for name, colour, shape in LEARNED_SKILL_ICONS:
        images.append((name + "Normal", 32, 32, icon(colour, shape)))
        images.append((name + "Disabled", 32, 32, greyed(icon(colour, shape))))
    images.append(("ItemEmpty", 48, 48, lambda x, y: (60, 40, 20, 255) if x in (0, 47) or y in (0, 47)
                   else (30, 25, 20, 160)))
    images.append(("ItemSelection", 48, 48, lambda x, y: (240, 200, 90, 255) if x < 3 or x > 44 or y < 3 or y > 44
                   else (0, 0, 0, 0)))
    return images


def player_info_images():
    coats = [("Walker", (150, 40, 30, 255)), ("Jolie", (40, 110, 60, 255)), ("Jack", (60, 60, 140, 255)),
             ("HeroPirate", (120, 30, 30, 255)), ("HeroCorsair", (30, 90, 120, 255)),
             ("HeroBuccaneer", (110, 80, 30, 255)), ("Castaway", (150, 140, 110, 255)),
             ("Quickdraw", (70, 70, 70, 255))]
    return [(name, 128, 192, portrait(coat, frame=(60, 40, 20, 255))) for name, coat in coats]


# The things a player finds: a shipwright's drawing, the seashell, the white flag,
# the towns' rare finds, a bottle of rum, an eyepatch and the corsairs' wind charm, as an inventory slot (Buttons_01, "Item" + name, 48 pixels) and as a large picture
# (Items_01, by name, 128 pixels), each drawn on a 64-unit grid scaled to its size.

def blueprint_shape(u, v):
    if 8 <= u <= 56 and 12 <= v <= 52:
        line = u in (8, 56) or v in (12, 52) or (u - 8) % 8 == 0 or (v - 12) % 8 == 0
        hull = abs(v - 38 - (u - 32) ** 2 / 80.0) < 1.5 and 14 <= u <= 50
        return (235, 240, 250, 255) if hull else (150, 180, 220, 255) if line else (40, 80, 150, 255)
    return None


def seashell_shape(u, v):
    d = ((u - 32) ** 2 + (v - 50) ** 2) ** 0.5
    if d < 36 and v < 50 and abs(u - 32) < (50 - v) * 0.9 + 4:
        ridge = int(((u - 32) / max(50 - v, 1)) * 6) % 2 == 0
        return (240, 190, 170, 255) if ridge else (220, 150, 130, 255)
    if 24 <= u <= 40 and 50 <= v <= 56:
        return (200, 130, 110, 255)
    return None


def flag_shape(u, v):
    if 12 <= u <= 15 and 6 <= v <= 60:
        return (110, 75, 40, 255)
    if 16 <= u <= 54 and 8 <= v <= 34 + (u - 16) // 8 % 2:
        return (245, 245, 240, 255)
    return None


def scimitar_shape(u, v):
    # A curved blade over a brass hilt.
    if 20 <= u <= 44 and 44 <= v <= 48 or 30 <= u <= 34 and 48 <= v <= 58:
        return (200, 160, 60, 255)
    edge = 40 - (v - 8) * 0.35 - ((v - 26) ** 2) / 60.0
    if 8 <= v < 44 and edge - 6 <= u <= edge:
        return (215, 220, 230, 255)
    return None


def strawhat_shape(u, v):
    brim = ((u - 32) / 28.0) ** 2 + ((v - 40) / 8.0) ** 2 < 1
    crown = 20 <= u <= 44 and 22 <= v <= 40
    if crown and 34 <= v <= 37:
        return (170, 40, 40, 255)
    if brim or crown:
        return (230, 200, 110, 255) if (u + v) % 6 else (200, 170, 90, 255)
    return None


def amulet_shape(u, v):
    d = ((u - 32) ** 2 + (v - 40) ** 2) ** 0.5
    if d < 9:
        return (60, 170, 150, 255)
    if d < 13:
        return (210, 170, 60, 255)
    if abs(((u - 32) ** 2 / 18.0 ** 2 + (v - 20) ** 2 / 16.0 ** 2) - 1) < 0.12 and v < 32:
        return (190, 150, 60, 255)
    return None


def compass_shape(u, v):
    d = ((u - 32) ** 2 + (v - 32) ** 2) ** 0.5
    if abs(u - 32) + abs(v - 32) * 0.25 < 4 and v < 32:
        return (200, 40, 40, 255)
    if abs(u - 32) + abs(v - 32) * 0.25 < 4:
        return (60, 60, 70, 255)
    if d < 22:
        return (240, 235, 215, 255)
    if d < 26:
        return (170, 130, 60, 255)
    return None


def dolly_shape(u, v):
    if ((u - 32) ** 2 + (v - 16) ** 2) ** 0.5 < 9:
        return (225, 190, 150, 255)
    if 24 <= u <= 40 and 24 <= v <= 46 or abs(v - 30) < 3 and 14 <= u <= 50 or 24 <= u <= 40 and 46 < v <= 58 \
            and abs(u - 32) > 2:
        return (170, 90, 60, 255) if (u // 4 + v // 4) % 2 else (140, 70, 50, 255)
    return None


def banana_shape(u, v):
    d = ((u - 32) ** 2 + (v - 8) ** 2) ** 0.5
    if 36 < d < 48 and v > 20 and 10 <= u <= 56:
        return (240, 215, 60, 255) if d < 45 else (190, 160, 40, 255)
    if 50 <= u <= 56 and 14 <= v <= 22:
        return (110, 80, 40, 255)
    return None


def rum_shape(u, v):
    # A dark bottle with a cork and a pale label.
    if 28 <= u <= 36 and 4 <= v <= 10:
        return (150, 110, 70, 255)
    if 27 <= u <= 37 and 10 < v <= 22 or ((u - 32) / 14.0) ** 2 + ((v - 40) / 20.0) ** 2 < 1 and v >= 22:
        return (230, 215, 170, 255) if 36 <= v <= 46 and abs(u - 32) < 10 else (90, 50, 25, 255)
    return None


def eyepatch_shape(u, v):
    if ((u - 32) / 16.0) ** 2 + ((v - 36) / 11.0) ** 2 < 1:
        return (25, 25, 25, 255)
    if abs(v - 24 - (u - 32) * 0.3) < 1.5:
        return (70, 55, 40, 255)
    return None


def wind_charm_shape(u, v):
    # A ring of shells on a cord, with a blue feather hanging from it.
    if abs(u - 32) < 1.5 and 4 <= v <= 20:
        return (120, 90, 60, 255)
    d = ((u - 32) ** 2 + (v - 32) ** 2) ** 0.5
    if 10 < d < 14 and int(math.degrees(math.atan2(v - 32, u - 32)) // 30) % 2 == 0:
        return (235, 225, 200, 255)
    if 10 < d < 14:
        return (150, 110, 70, 255)
    if abs(u - 32 - (v - 46) * 0.2) < 3 and 46 <= v <= 60:
        return (60, 110, 190, 255)
    return None


def powder_shape(u, v):
    # A small keg of powder, black grains spilling from its open top.
    if 16 <= u <= 48 and 18 <= v <= 58 and abs(u - 32) <= 16 - abs(v - 38) * 0.15:
        hoop = v in (24, 25, 51, 52)
        return (70, 70, 75, 255) if hoop else (150, 100, 55, 255) if (u // 6) % 2 else (130, 85, 45, 255)
    if ((u - 32) / 14.0) ** 2 + ((v - 16) / 6.0) ** 2 < 1:
        return (30, 30, 30, 255) if (u * 7 + v * 3) % 5 else (90, 90, 90, 255)
    return None


def djbox_shape(u, v):
    # A wooden music box, its lid open on a brass comb, the crank at its side.
    if 14 <= u <= 46 and 32 <= v <= 38 and u % 3:
        return (220, 180, 70, 255)
    if 10 <= u <= 50 and 30 <= v <= 54:
        return (120, 70, 35, 255) if v not in (30, 54) else (80, 45, 20, 255)
    if 10 <= u <= 50 and 12 <= v < 30 and v >= 30 - (u - 10) * 0.45:
        return (150, 95, 50, 255)
    if 50 < u <= 58 and 40 <= v <= 43 or 56 <= u <= 58 and 34 <= v <= 43:
        return (200, 160, 60, 255)
    return None


def figurehead_shape(u, v):
    # A carved maiden's head and shoulders, gilded, on a scroll of wood.
    if ((u - 30) / 10.0) ** 2 + ((v - 20) / 12.0) ** 2 < 1:
        return (230, 190, 110, 255) if u < 38 else (200, 160, 80, 255)
    if ((u - 36) / 9.0) ** 2 + ((v - 16) / 13.0) ** 2 < 1 and u > 34:
        return (160, 90, 40, 255)
    if 20 <= u <= 44 and 32 <= v <= 46 and abs(u - 32) <= 6 + (v - 32):
        return (220, 180, 100, 255)
    if 16 <= u <= 48 and 46 < v <= 58:
        return (120, 75, 40, 255) if (u + v) % 8 else (95, 60, 30, 255)
    return None


def pocketwatch_shape(u, v):
    # A gold watch with its hands at ten to two, on a short chain.
    d = ((u - 32) ** 2 + (v - 38) ** 2) ** 0.5
    if abs(u - 32) <= 1 and 26 <= v <= 38 or abs(v - 38) <= 1 and 32 <= u <= 40:
        return (30, 30, 30, 255)
    if d < 16:
        return (245, 240, 225, 255)
    if d < 20:
        return (215, 175, 60, 255)
    if 29 <= u <= 35 and 14 <= v < 19:
        return (200, 160, 50, 255)
    if ((u - 32) ** 2 + (v - 9) ** 2) ** 0.5 - 5 < 1.2 and v < 14 and ((u - 32) ** 2 + (v - 9) ** 2) ** 0.5 > 3.5:
        return (190, 150, 50, 255)
    return None


def lantern_shape(u, v):
    # A ship's lantern: a brass frame round a yellow flame, with a ring on top.
    if ((u - 32) ** 2 + (v - 8) ** 2) ** 0.5 < 5 and ((u - 32) ** 2 + (v - 8) ** 2) ** 0.5 > 3:
        return (180, 140, 60, 255)
    if 22 <= u <= 42 and 13 <= v <= 18 or 20 <= u <= 44 and 52 <= v <= 58:
        return (180, 140, 60, 255)
    if 22 <= u <= 42 and 18 < v < 52:
        if u in (22, 23, 41, 42) or u == 32:
            return (160, 120, 50, 255)
        flame = ((u - 32) / 5.0) ** 2 + ((v - 36) / 9.0) ** 2 < 1
        return (255, 200, 60, 255) if flame else (250, 235, 170, 255)
    return None


def found_item_images(size, background):
    def scaled(shape):
        return lambda x, y: shape(x * 64 // size, y * 64 // size) or background(x, y)
    return [(name, size, size, scaled(shape)) for name, shape in
            [("Blueprint", blueprint_shape), ("Seashell", seashell_shape), ("Flag", flag_shape),
             ("Scimitar", scimitar_shape), ("Strawhat", strawhat_shape), ("Amulet", amulet_shape),
             ("Compass", compass_shape), ("Dolly", dolly_shape), ("Banana", banana_shape),
             ("RumPotion", rum_shape), ("Eyepatch", eyepatch_shape), ("WindCharmCorsair", wind_charm_shape),
             ("Powder", powder_shape), ("Djbox", djbox_shape), ("Figurehead", figurehead_shape),
             ("Pocketwatch", pocketwatch_shape), ("Acdc", lantern_shape)]]


def found_item_buttons():
    def slot(x, y):
        return (60, 40, 20, 255) if x in (0, 47) or y in (0, 47) else (30, 25, 20, 160)
    return [("Item" + name, w, h, draw) for name, w, h, draw in found_item_images(48, slot)]


def items_01_images():
    def empty(x, y):
        return (60, 40, 20, 255) if x < 2 or x > 125 or y < 2 or y > 125 else (25, 20, 15, 120)

    def eyepatch(x, y):
        if (x - 64) ** 2 / 40 ** 2 + (y - 70) ** 2 / 28 ** 2 < 1:
            return (20, 20, 20, 255)
        if abs(y - 40 - (x - 64) * 0.3) < 3:
            return (60, 50, 40, 255)
        return empty(x, y)
    return [("ItemEmpty", 128, 128, empty), ("Item18", 128, 128, eyepatch)] + found_item_images(128, empty)


if __name__ == "__main__":
    imageset("GUI_Window_01", "Window pieces: the power balls of the hero rows, the empty save preview, the health "
             "bars, the level badges and power bars", window_01_images() + health_bar_images() + character_window_images())
    imageset("PlayerInfo_01", "Portraits of the character screen, by the heroes' type image", player_info_images())
    imageset("Items_01", "Large item pictures of the inventory", items_01_images())


# Town screens: the alchemist and the faction mansions ------------------------------
# The ingredient and potion buttons (each also greyed as "Disabled") and the marks
# of held and missing ingredients join Buttons_01; the alchemist's potion list and
# pictures are Potions_01; the mansions show their leaders (BuildingCharacters_01)
# and, at full reputation, their faction's flag (FactionImages).

def ingredient_shapes():
    return [("WaterLily", (230, 170, 200, 255), lambda x, y: (x - 16) ** 2 + (y - 18) ** 2 < 90),
            ("Duckweed", (90, 170, 60, 255), lambda x, y: (x % 10 - 5) ** 2 + (y % 10 - 5) ** 2 < 12),
            ("Dandelion", (240, 210, 40, 255), lambda x, y: (x - 16) ** 2 + (y - 12) ** 2 < 50 or (x == 16 and y > 12)),
            ("Orchid", (170, 90, 200, 255), lambda x, y: abs(x - 16) + abs(y - 16) < 11),
            ("Sulfur", (230, 220, 60, 255), lambda x, y: 8 <= x <= 24 and 10 <= y <= 24 and x + y > 22),
            ("Azurite", (40, 90, 210, 255), lambda x, y: abs(x - 16) * 2 + abs(y - 16) < 16),
            ("RedHerring", (200, 50, 40, 255), lambda x, y: ((x - 14) / 10.0) ** 2 + ((y - 16) / 5.0) ** 2 < 1
             or (22 <= x <= 27 and abs(y - 16) < x - 21)),
            ("SilverTrout", (190, 200, 210, 255), lambda x, y: ((x - 14) / 10.0) ** 2 + ((y - 16) / 4.0) ** 2 < 1
             or (22 <= x <= 27 and abs(y - 16) < x - 21))]


def potion_colours():
    return [("Ghost", (200, 230, 230, 255)), ("Invisibility", (150, 150, 220, 255)), ("Wind", (120, 200, 240, 255)),
            ("Fix", (200, 120, 50, 255)), ("Mist", (160, 170, 180, 255))]


def bottle(colour, size):
    s = size / 32.0
    return lambda x, y: colour if ((x / s - 16) ** 2 + (y / s - 20) ** 2 < 64
                                   or (13 <= x / s <= 19 and 5 <= y / s <= 13)) else (25, 20, 15, 255)


def alchemist_button_images():
    images = []
    for name, colour, shape in ingredient_shapes():
        draw = icon(colour, shape)
        images.append(("Ingredient" + name, 32, 32, draw))
        images.append(("Ingredient" + name + "Disabled", 32, 32, greyed(draw)))
    for name, colour in potion_colours():
        draw = bottle(colour, 32)
        images.append(("Potion" + name, 32, 32, draw))
        images.append(("Potion" + name + "Disabled", 32, 32, greyed(draw)))
    tick = lambda x, y: (x + y == 26 or x + y == 27) and x >= 11 or (y - x == 6 or y - x == 7) and 6 <= x <= 12
    cross_mark = lambda x, y: abs(x - y) <= 1 or abs(x + y - 31) <= 1
    images.append(("AvailableMark", 32, 32, weapon((60, 190, 60, 255), tick)))
    images.append(("AvailableNotMark", 32, 32, weapon((200, 50, 40, 255), lambda x, y: 6 <= x <= 25 and 6 <= y <= 25
                                                       and cross_mark(x, y))))
    return images


def potions_01_images():
    images = []
    for name, colour in potion_colours():
        images.append((name, 32, 32, bottle(colour, 32)))
        images.append((name + "Large", 128, 128, bottle(colour, 128)))
    return images


def leader_images():
    return [("LeaderPirate", 128, 192, portrait((30, 30, 30, 255), frame=(150, 40, 30, 255))),
            ("LeaderCorsair", 128, 192, portrait((140, 30, 40, 255), frame=(200, 170, 60, 255))),
            ("LeaderBuccaneer", 128, 192, portrait((90, 60, 30, 255), frame=(40, 110, 60, 255)))]


def faction_flag(cloth, mark):
    def draw(x, y):
        if 10 <= x <= 14 and 8 <= y <= 184:
            return (90, 60, 30, 255)
        if 15 <= x <= 180 and 12 <= y <= 110:
            return mark if (x - 97) ** 2 + (y - 61) ** 2 < 28 ** 2 else cloth
        return (0, 0, 0, 0)
    return draw


def faction_images():
    return [("Pirate", 192, 192, faction_flag((20, 20, 20, 255), (235, 235, 225, 255))),
            ("Corsair", 192, 192, faction_flag((150, 25, 30, 255), (230, 200, 80, 255))),
            ("Buccaneer", 192, 192, faction_flag((30, 90, 50, 255), (220, 200, 150, 255)))]


if __name__ == "__main__":
    imageset("Potions_01", "The alchemist's potions: list icons and large pictures", potions_01_images())
    imageset("FactionImages", "The flags of the pirate factions", faction_images())


# The tavern and the trading post: their keepers (BuildingCharacters_01), a mug of
# rum on the tavern's slate and the trader's crate and barrel.

def keeper_images():
    return [("TavernKeeper", 128, 192, portrait((110, 70, 40, 255), frame=(120, 80, 35, 255))),
            ("Trader", 128, 192, portrait((60, 90, 110, 255), frame=(160, 130, 70, 255)))]


def rum_mug(x, y):
    if 14 <= x <= 42 and 14 <= y <= 56:
        if y <= 20:
            return (235, 225, 200, 255)  # the froth
        return (150, 95, 40, 255) if x > 16 and x < 40 else (90, 55, 25, 255)
    if 43 <= x <= 52 and 24 <= y <= 46 and not (45 <= x <= 49 and 28 <= y <= 42):
        return (90, 55, 25, 255)  # the handle
    return (0, 0, 0, 0)


def crate_and_barrel(x, y):
    if 4 <= x <= 34 and 28 <= y <= 58:
        plank = x in (4, 34) or y in (28, 58) or x - 4 == y - 28 or x - 4 == 58 - y
        return (90, 60, 30, 255) if plank else (170, 120, 60, 255)
    if 38 <= x <= 60 and 22 <= y <= 58:
        hoop = y in (27, 40, 53)
        bulge = abs(x - 49) <= 11 - abs(y - 40) // 6
        if bulge:
            return (70, 70, 75, 255) if hoop else (140, 90, 45, 255)
    return (0, 0, 0, 0)


def shop_images():
    return keeper_images() + [("RumMug", 64, 64, rum_mug), ("CrateAndBarrel", 64, 64, crate_and_barrel)]


# Buttons_01 and BuildingCharacters_01 whole, once every screen's pictures are known.
if __name__ == "__main__":
    imageset("Buttons_01", "Buttons: the heroes' perks, skill and item slots, the alchemist's ingredients and "
             "potions, the marks of the barracks' slots, the toolbox's large button",
             buttons_01_images() + skill_and_item_button_images() + alchemist_button_images() +
             barracks_button_images() + [("ToolboxLargeButton", 64, 64, toolbox_button)] + found_item_buttons())
    imageset("BuildingCharacters_01", "The people of the town buildings: the ship yard's clerks, the faction "
             "leaders, the tavern's keeper and the trader with their wares",
             clerk_images() + leader_images() + shop_images())
