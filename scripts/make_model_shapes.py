#!/usr/bin/env python3
"""Gives the bundled models of houses, the world map's towns and the old wreck their
triangles: each model is a few closed solids (boxes, and gable roofs as triangular
prisms), every face with vertices of its own, filling the model's box. Rewrites
the vertices and the named surfaces' triangles in place and keeps everything else
of a model file (its comment, box, bones, surface attributes, sequences); a model
the script makes whole (the wreck, the towns) is written new.
Run it after changing it and commit its output. Python 3, no other package."""
import os
import re

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

# The six faces of a box by corner index (bit 0: x, bit 1: y, bit 2: z), wound
# counter-clockwise seen from outside, with their normals.
BOX_FACES = [((0, 2, 6, 4), (-1, 0, 0)), ((1, 5, 7, 3), (1, 0, 0)), ((0, 4, 5, 1), (0, -1, 0)),
             ((2, 3, 7, 6), (0, 1, 0)), ((0, 1, 3, 2), (0, 0, -1)), ((4, 6, 7, 5), (0, 0, 1))]


def box(lo, hi):
    """A box's faces as (corner list, normal)."""
    c = [(hi[0] if i & 1 else lo[0], hi[1] if i & 2 else lo[1], hi[2] if i & 4 else lo[2]) for i in range(8)]
    return [([c[k] for k in idx], n) for idx, n in BOX_FACES]


def unit(v):
    length = sum(x * x for x in v) ** 0.5
    return tuple(x / length for x in v)


def gable(lo, hi):
    """A roof over the rectangle lo..hi in x and y, from lo's z to its ridge at hi's z,
    the ridge running along the longer side."""
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    along_x = (x1 - x0) >= (y1 - y0)
    if along_x:
        ym = (y0 + y1) / 2
        a, b, r = (x0, y0, z0), (x0, y1, z0), (x0, ym, z1)
        a2, b2, r2 = (x1, y0, z0), (x1, y1, z0), (x1, ym, z1)
        h, w = z1 - z0, (y1 - y0) / 2
        return [([a, r, b], (-1, 0, 0)), ([a2, b2, r2], (1, 0, 0)),
                ([a, a2, r2, r], unit((0, -h, w))), ([b, r, r2, b2], unit((0, h, w))),
                ([a, b, b2, a2], (0, 0, -1))]
    xm = (x0 + x1) / 2
    a, b, r = (x0, y0, z0), (x1, y0, z0), (xm, y0, z1)
    a2, b2, r2 = (x0, y1, z0), (x1, y1, z0), (xm, y1, z1)
    h, w = z1 - z0, (x1 - x0) / 2
    return [([a, b, r], (0, -1, 0)), ([a2, r2, b2], (0, 1, 0)),
            ([a, r, r2, a2], unit((-h, 0, w))), ([b, b2, r2, r], unit((h, 0, w))),
            ([a, a2, b2, b], (0, 0, -1))]


def house(lo, hi, eaves):
    """Walls from lo to the eaves' height and a gable roof up to hi's z."""
    return {"walls": box(lo, (hi[0], hi[1], eaves)), "roof": gable((lo[0], lo[1], eaves), hi)}


def num(v):
    return "%g" % round(v, 4)


def vec(v):
    return "/".join(num(x) for x in v)


def build(surfaces):
    """Vertex lines and, per surface name, triangle lines."""
    vertices, triangles = [], {}
    for name, faces in surfaces:
        lines = triangles.setdefault(name, [])
        for corners, normal in faces:
            base = len(vertices)
            vertices += ['<vertex position="%s" normal="%s"/>' % (vec(p), vec(normal)) for p in corners]
            for k in range(1, len(corners) - 1):
                lines.append('<triangle indices="%d/%d/%d"/>' % (base, base + k, base + k + 1))
    return vertices, triangles


def extent(surfaces):
    points = [p for _, faces in surfaces for corners, _ in faces for p in corners]
    return tuple(min(p[i] for p in points) for i in range(3)), tuple(max(p[i] for p in points) for i in range(3))


def rewrite(path, surfaces):
    """Puts the solids into an existing model: vertices before its first surface,
    triangles into the named surfaces (in the file's own surface order)."""
    full = os.path.join(DATA, path)
    text = open(full).read()
    lo, hi = extent(surfaces)
    box_line = re.search(r'<bbox min="([^"]*)" max="([^"]*)"/>', text)
    want = [float(x) for x in box_line.group(1).split("/")] + [float(x) for x in box_line.group(2).split("/")]
    assert list(lo) + list(hi) == want, "%s: the solids fill %s..%s, its box is %s" % (path, lo, hi, want)
    text = re.sub(r"\n *<vertex [^>]*/>", "", text)
    vertices, triangles = build(surfaces)
    for name, lines in triangles.items():
        pattern = re.compile(r'( *)<surface name="%s"([^>]*?)(/>|>.*?</surface>)' % re.escape(name), re.S)
        match = pattern.search(text)
        assert match, "%s: no surface %s" % (path, name)
        indent, attrs = match.group(1), match.group(2)
        body = "".join("\n%s  %s" % (indent, line) for line in lines)
        text = text[:match.start()] + '%s<surface name="%s"%s>%s\n%s</surface>' % (indent, name, attrs, body, indent) + \
            text[match.end():]
    first = text.index("<surface")
    line_start = text.rindex("\n", 0, first) + 1
    text = text[:line_start] + "".join("  %s\n" % v for v in vertices) + text[line_start:]
    open(full, "w").write(text)


def write(path, comment, surfaces):
    lo, hi = extent(surfaces)
    vertices, triangles = build(surfaces)
    out = ["<!-- %s -->" % comment, "<model>", '  <bbox min="%s" max="%s"/>' % (vec(lo), vec(hi))]
    out += ["  " + v for v in vertices]
    for name, lines in triangles.items():
        out.append('  <surface name="%s">' % name)
        out += ["    " + t for t in lines]
        out.append("  </surface>")
    out.append("</model>")
    full = os.path.join(DATA, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    open(full, "w").write("\n".join(out) + "\n")


def houses(parts):
    """Several houses' walls and roofs gathered into the two surfaces."""
    walls, roofs = [], []
    for lo, hi, eaves in parts:
        h = house(lo, hi, eaves)
        walls += h["walls"]
        roofs += h["roof"]
    return walls, roofs


if __name__ == "__main__":
    # The town houses the hero enters: each kind its own outline and height.
    rewrite("models/buildings/tavern.model", list(house((-5, -4, 0), (5, 4, 6), 3.8).items()))
    rewrite("models/buildings/mansion.model", list(house((-7, -5, 0), (7, 5, 8), 5.5).items()))
    rewrite("models/buildings/alchemist.model", list(house((-3, -3, 0), (3, 3, 7), 4.5).items()))
    rewrite("models/buildings/trading_post.model", list(house((-4, -3, 0), (4, 3, 4), 2.6).items()))
    # The ship yard: a hall with a high roof over a slipway running out in front.
    rewrite("models/buildings/shipyard.model",
            [("hall", box((-6, -5, 0), (2, 5, 5)) + gable((-6, -5, 5), (2, 5, 8))),
             ("slipway", box((2, -2, 0), (6, 2, 0.6)))])

    # A town on the world map: houses along its shore (+x is inland, up the beach)
    # and a jetty out to sea.
    walls, roofs = houses([((0, -16, 0), (8, -8, 8), 5), ((-1, -5, 0), (9, 5, 10), 6),
                           ((0, 8, 0), (7, 15, 7), 4.5), ((11, -6, 2), (19, 4, 13), 10)])
    write("models/buildings/town_houses.model",
          "A town on the world map: four houses along the shore (inland along +x) and a jetty "
          "out to sea. Made by scripts/make_model_shapes.py.",
          [("walls", walls + box((-14, -1.5, -0.5), (-1, 1.5, 0.6))), ("roof", roofs)])

    # The old wreck: a broken hull low in the water, its bow split off, a mast stump
    # with a yard still across it.
    write("models/props/wreck/wreck.model",
          "The old wreck on the world map: a broken hull low in the water, its bow split off, a mast "
          "stump with a yard still across it. Made by scripts/make_model_shapes.py.",
          [("hull", box((-11, -4, -2), (9, 4, 1.5)) + box((9, -3, -2), (12, 2, 0.5)) +
            box((-2, -0.6, 1.5), (-0.8, 0.6, 9)) + box((-0.6, -5, 5.5), (0.2, 5, 6.1)))])

    # The sea's marked places on the world map: a buoy, a float low in the water
    # with a pole and a square flag on top, tall enough to be seen from afar.
    write("models/props/marked_spot/marked_spot_buoy.model",
          "A marked place at sea on the world map: a float, a pole and a square flag. Made by "
          "scripts/make_model_shapes.py.",
          [("buoy", box((-2, -2, -1), (2, 2, 1.5)) + box((-0.4, -0.4, 1.5), (0.4, 0.4, 14)) +
            box((0.4, -0.3, 9), (5, 0.3, 13.5)))])
    # What floats at sea for the player's ship to pick up: a chest under its lid,
    # and a bottle lying in the water with its neck.
    write("models/props/sea_chest/sea_chest.model",
          "A treasure chest floating at sea: its body and a gable lid. Made by scripts/make_model_shapes.py.",
          [("chest", box((-1.6, -1.1, -0.4), (1.6, 1.1, 1)) + gable((-1.6, -1.1, 1), (1.6, 1.1, 1.6)))])
    # A burnt storehouse's barrel of coins lying on the ground: its body and two
    # hoops, big enough to be seen and clicked from the land camera.
    write("models/props/money_barrel/money_barrel.model",
          "A barrel of coins lying where a burnt storehouse dropped it: its body and two hoops. Made by "
          "scripts/make_model_shapes.py.",
          [("barrel", box((-0.5, -0.5, -0.7), (0.5, 0.5, 0.7)) + box((-0.6, -0.6, -0.45), (0.6, 0.6, -0.3)) +
            box((-0.6, -0.6, 0.3), (0.6, 0.6, 0.45)))])
    write("models/props/message_bottle/message_bottle.model",
          "A message bottle lying in the water: its body and its neck. Made by scripts/make_model_shapes.py.",
          [("glass", box((-0.5, -1.2, -0.3), (0.5, 0.6, 0.7)) + box((-0.25, 0.6, -0.05), (0.25, 1.4, 0.45)))])
