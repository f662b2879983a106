#!/usr/bin/python3
"""The user's guide's plan for its centre-line picture: a room of double wall
lines with a window, and symbols of LibreCAD's parts library (Debian's
librecad-data) in it: doors with their swings in the wall openings, a round
table with chairs. Written in librecad_sheets.py's text form, one sheet, for
trace_picture.

  librecad_plan.py OUT [LIBRARY]
"""
import math
import os
import random
import sys

from ezdxf import recover

from librecad_sheets import extent, symbol_items

WIDTH, HEIGHT, DPI = 760, 500, 150
PEN = 2.0  # px; walls a little heavier
WALL_PEN = 3.0
OUTER = (30.0, 30.0, WIDTH - 30.0, HEIGHT - 30.0)
WALL = 10.0  # px between a wall's two lines, as deep as the doors' jambs

# (path, x, y of the top left corner of the symbol's lines as placed, px,
# their width before the turn, px, turn in degrees, counter-clockwise as
# drawn). The doors' jambs are the walls' ends at their openings.
SYMBOLS = [
    ("plan/doors/d4.dxf", 90, OUTER[1], 108, 0),
    ("plan/doors/d1.dxf", 300, OUTER[3] - 87.6, 170, 180),  # its lines 87.6 px deep
    ("plan/doors/d3.dxf", OUTER[0], 300, 108, 90),
    ("plan/architect/Table-round-V.dxf", 440, 150, 110, 0),
    ("plan/architect/Chair-round-V.dxf", 475, 106, 40, 0),
    ("plan/architect/Chair-round-V.dxf", 475, 274, 40, 180),
]
# Where each wall is open, in px along it: doors and a window.
WINDOW = (560, 680)
OPENINGS = {"top": [(90, 198), WINDOW], "right": [], "bottom": [(300, 470)], "left": [(300, 408)]}


def wall_lines(a, b, openings, along):
    """A straight wall line from a to b broken at the openings."""
    cuts = [a[along]] + [v for o in openings for v in o] + [b[along]]
    for k in range(0, len(cuts), 2):
        p, q = list(a), list(b)
        p[along], q[along] = cuts[k], cuts[k + 1]
        yield tuple(p), tuple(q)


def write_walls(out, openings):
    """Two lines a wall, around the room, broken at the openings; the
    window's jambs and pane."""
    x0, y0, x1, y1 = OUTER
    for d in (0, WALL):
        sides = [((x0 + d, y0 + d), (x1 - d, y0 + d), 0, "top"), ((x1 - d, y0 + d), (x1 - d, y1 - d), 1, "right"),
                 ((x0 + d, y1 - d), (x1 - d, y1 - d), 0, "bottom"), ((x0 + d, y0 + d), (x0 + d, y1 - d), 1, "left")]
        for a, b, along, side in sides:
            for p, q in wall_lines(a, b, openings[side], along):
                out.write("L wall %.4f %.4f %.4f %.4f %.4f\n" % (WALL_PEN, p[0], p[1], q[0], q[1]))
    for x in WINDOW:
        out.write("L wall %.4f %.4f %.4f %.4f %.4f\n" % (WALL_PEN, x, y0, x, y0 + WALL))
    y = y0 + WALL / 2
    out.write("L wall %.4f %.4f %.4f %.4f %.4f\n" % (PEN, WINDOW[0], y, WINDOW[1], y))


def write_symbol(out, library, name, x, y, width, turn):
    doc, _ = recover.readfile(os.path.join(library, name))
    items = symbol_items(doc, random.Random(name))
    lines = [i for i in items if i[0] == "L"]
    box = extent(lines or items)
    scale = width / (box[2] - box[0])
    c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))

    def turned(p):
        u, v = p[0] * scale, p[1] * scale
        return (c * u - s * v, -(s * u + c * v))

    ends = [turned(p) for _, line in lines for p in line] or [turned(box[:2]), turned(box[2:])]
    ox = x - min(p[0] for p in ends)
    oy = y - min(p[1] for p in ends)

    def at(p):
        t = turned(p)
        return (ox + t[0], oy + t[1])

    out.write("symbol plan %s\n" % name)
    for code, data in items:
        if code == "L":
            a, b = at(data[0]), at(data[1])
            out.write("L plan %.4f %.4f %.4f %.4f %.4f\n" % (PEN, a[0], a[1], b[0], b[1]))
        elif code == "C":
            p = at(data[0])
            out.write("C plan %.4f %.4f %.4f %.4f\n" % (PEN, p[0], p[1], data[1] * scale))
        elif code == "A":
            p = at(data[0])
            # y flips: angles and turns change sign.
            start = -(data[2] + math.radians(turn))
            out.write("A plan %.4f %.4f %.4f %.4f %.7f %.7f\n"
                      % (PEN, p[0], p[1], data[1] * scale, start, -data[3]))
        else:
            sys.exit("%s: %s not drawn in the plan" % (name, code))


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: librecad_plan.py OUT [LIBRARY]")
    library = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/librecad/library"
    if not os.path.isdir(os.path.join(library, "plan")):
        sys.exit("no parts library at %s: apt-get install librecad-data" % library)
    with open(sys.argv[1], "w") as out:
        out.write("sheet plan %d %d %d\n" % (WIDTH, HEIGHT, DPI))
        for symbol in SYMBOLS:
            write_symbol(out, library, *symbol)
        write_walls(out, OPENINGS)


if __name__ == "__main__":
    main()
