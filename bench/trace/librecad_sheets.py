#!/usr/bin/python3
"""Sheets of real drawings for the tracer's bench: symbols of LibreCAD's parts
library (Debian's librecad-data), folders plan/, elektro/ and block/, composed
into an A3 sheet at 300 dpi and an A1 sheet at 400 dpi inside a frame, written
as the primitives that make their ink, in pixels, for real_bench to render.

  librecad_sheets.py OUT [LIBRARY]

Every symbol's inserts are expanded (ezdxf's recursive_decompose). What each
DXF entity becomes:
  LINE, ARC, CIRCLE          themselves;
  LWPOLYLINE, POLYLINE       their pieces, each a LINE or (a bulge) an ARC;
  ELLIPSE                    a CIRCLE or ARC when its axes are equal, else a
                             curve sampled within 0.05 px;
  SPLINE                     a curve sampled within 0.05 px;
  POINT                      a dot as wide as the symbol's pen;
  HATCH (all solid here)     each boundary path a filled area;
  TEXT, MTEXT                glyphs of three strokes in the text's box, drawn
                             but not measured (no font for the real glyphs);
  anything else (IMAGE)      left out.
Each symbol is scaled to fit a box of 15 to 45 mm (log-uniform), drawn with
one pen of 0.25, 0.35, 0.5 or 0.7 mm, and placed on shelves 5 mm apart, the
folders taken in turn, each in an order of its own from a fixed seed.

The text form, one item a line, pixels with y down, angles in radians from +x
towards +y; FOLDER is plan, elektro, block or frame:
  sheet NAME WIDTH HEIGHT DPI
  symbol FOLDER PATH
  L FOLDER W X1 Y1 X2 Y2            a straight stroke of width W
  A FOLDER W CX CY R START SWEEP    an arc (sweep signed)
  C FOLDER W CX CY R                a circle
  P FOLDER W N X1 Y1 ... XN YN      a sampled curve
  F FOLDER N X1 Y1 ... XN YN        a filled area
  D FOLDER W X Y                    a dot of diameter W
  T FOLDER W X1 Y1 X2 Y2            a text stroke, not measured
"""
import glob
import math
import os
import random
import sys

from ezdxf import disassemble, path, recover

FOLDERS = ["plan", "elektro", "block"]
PENS_MM = [0.25, 0.35, 0.5, 0.7]
GAP_MM = 5.0
MARGIN_MM = 10.0  # from the paper's edge to the frame's centre line
FRAME_PEN_MM = 0.7
SAMPLE_PX = 0.05  # a sampled curve's largest chord error
SEED = 20270104
SHEETS = [("A3 300 dpi", 420.0, 297.0, 300), ("A1 400 dpi", 841.0, 594.0, 400)]


def wcs_arc(e):
    """An ARC or CIRCLE's centre, radius and, for an ARC, its start angle and
    signed sweep in WCS (y up), turning as its extrusion says."""
    ocs = e.ocs()
    c = ocs.to_wcs(e.dxf.center)
    r = e.dxf.radius
    if e.dxftype() == "CIRCLE":
        return (c.x, c.y), r, None, None
    s = e.start_point
    sweep = (e.dxf.end_angle - e.dxf.start_angle) % 360.0 or 360.0
    sweep = math.radians(sweep) * (1 if e.dxf.extrusion.z >= 0 else -1)
    return (c.x, c.y), r, math.atan2(s.y - c.y, s.x - c.x), sweep


def glyph_strokes(insert, height, width_factor, angle, count, rng):
    """Three strokes a glyph in boxes of the text's height, along its angle."""
    strokes = []
    ca, sa = math.cos(angle), math.sin(angle)
    for g in range(count):
        for _ in range(3):
            ends = []
            for _ in range(2):
                u = (g + rng.uniform(0.1, 0.7)) * height * 0.8 * width_factor
                v = rng.uniform(0, height)
                ends.append((insert[0] + u * ca - v * sa, insert[1] + u * sa + v * ca))
            strokes.append(tuple(ends))
    return strokes


def flattened(points):
    return [(p.x, p.y) for p in points]


def symbol_items(doc, rng):
    """The symbol's primitives in drawing units, y up: (code, data) pairs."""
    items = []
    for e in disassemble.recursive_decompose(doc.modelspace()):
        t = e.dxftype()
        if t == "LINE":
            a, b = e.dxf.start, e.dxf.end
            if (a.x, a.y) != (b.x, b.y):
                items.append(("L", ((a.x, a.y), (b.x, b.y))))
        elif t in ("ARC", "CIRCLE"):
            c, r, start, sweep = wcs_arc(e)
            if r > 0:
                items.append(("C", (c, r)) if start is None else ("A", (c, r, start, sweep)))
        elif t in ("LWPOLYLINE", "POLYLINE"):
            for piece in e.virtual_entities():
                if piece.dxftype() == "LINE":
                    a, b = piece.dxf.start, piece.dxf.end
                    if (a.x, a.y) != (b.x, b.y):
                        items.append(("L", ((a.x, a.y), (b.x, b.y))))
                elif piece.dxftype() == "ARC":
                    c, r, start, sweep = wcs_arc(piece)
                    items.append(("A", (c, r, start, sweep)))
        elif t == "ELLIPSE":
            major = e.dxf.major_axis
            ratio = e.dxf.ratio
            if abs(ratio - 1) < 1e-9:
                c = e.dxf.center
                r = math.hypot(major.x, major.y)
                sweep = (e.dxf.end_param - e.dxf.start_param) % (2 * math.pi) or 2 * math.pi
                if abs(sweep - 2 * math.pi) < 1e-9:
                    items.append(("C", ((c.x, c.y), r)))
                else:
                    s = e.start_point
                    sign = 1 if e.dxf.extrusion.z >= 0 else -1
                    items.append(("A", ((c.x, c.y), r, math.atan2(s.y - c.y, s.x - c.x), sign * sweep)))
            else:
                items.append(("P", path.make_path(e)))
        elif t == "SPLINE":
            items.append(("P", path.make_path(e)))
        elif t == "POINT":
            p = e.dxf.location
            items.append(("D", (p.x, p.y)))
        elif t == "HATCH":
            for p in path.from_hatch(e):
                items.append(("F", p))
        elif t in ("TEXT", "MTEXT"):
            at = e.dxf.insert
            angle = math.radians(e.dxf.get("rotation", 0.0))
            if t == "TEXT":
                text, height, wf = e.dxf.text, e.dxf.height, e.dxf.get("width", 1.0)
                corner = (at.x, at.y)
            else:
                text, height, wf = e.plain_text(), e.dxf.char_height, 1.0
                corner = (at.x, at.y - height)  # its first line hangs from the insert point
            glyphs = len([ch for ch in text if not ch.isspace()])
            for stroke in glyph_strokes(corner, height, wf, angle, glyphs, rng):
                items.append(("T", stroke))
    return items


def sampled(curve, scale):
    """A curve or an outline as points in drawing units, within SAMPLE_PX."""
    return flattened(curve.flattening(SAMPLE_PX / scale))


def extent(items):
    xs, ys = [], []
    for code, data in items:
        if code in ("L", "T"):
            for p in data:
                xs.append(p[0])
                ys.append(p[1])
        elif code in ("C", "A"):
            (cx, cy), r = data[0], data[1]
            xs += [cx - r, cx + r]
            ys += [cy - r, cy + r]
        elif code == "D":
            xs.append(data[0])
            ys.append(data[1])
        elif code in ("P", "F"):
            box = path.bbox([data], fast=True)
            if not box.has_data:
                continue
            xs += [box.extmin.x, box.extmax.x]
            ys += [box.extmin.y, box.extmax.y]
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


def load_symbols(library):
    rng = random.Random(SEED)
    symbols = {}
    for folder in FOLDERS:
        found = []
        for f in sorted(glob.glob(os.path.join(library, folder, "**", "*.dxf"), recursive=True)):
            doc, _ = recover.readfile(f)
            items = symbol_items(doc, random.Random(f))
            box = extent(items)
            if box and max(box[2] - box[0], box[3] - box[1]) > 0:
                found.append((os.path.relpath(f, library), items, box))
        rng.shuffle(found)
        symbols[folder] = found
    return symbols


def write_sheet(out, name, width_mm, height_mm, dpi, symbols, rng):
    px = dpi / 25.4
    width, height = round(width_mm * px), round(height_mm * px)
    out.write("sheet %s %d %d %d\n" % (name.replace(" ", "_"), width, height, dpi))
    fw = FRAME_PEN_MM * px
    m = MARGIN_MM * px
    corners = [(m, m), (width - 1 - m, m), (width - 1 - m, height - 1 - m), (m, height - 1 - m)]
    for k in range(4):
        a, b = corners[k], corners[(k + 1) % 4]
        out.write("L frame %.4f %.4f %.4f %.4f %.4f\n" % (fw, a[0], a[1], b[0], b[1]))
    left = m + fw / 2 + GAP_MM * px
    right = width - 1 - left
    bottom = height - 1 - left
    x, y, shelf = left, left, 0.0
    turn = {f: 0 for f in FOLDERS}
    k = 0
    while True:
        left_folders = [f for f in FOLDERS if turn[f] < len(symbols[f])]
        if not left_folders:
            break
        folder = left_folders[k % len(left_folders)]
        k += 1
        path_name, items, box = symbols[folder][turn[folder]]
        size_mm = math.exp(rng.uniform(math.log(15), math.log(45)))
        pen = rng.choice(PENS_MM) * px
        w0, h0 = box[2] - box[0], box[3] - box[1]
        scale = size_mm * px / max(w0, h0)
        sw, sh = w0 * scale + pen, h0 * scale + pen
        if x + sw > right:
            x, y, shelf = left, y + shelf + GAP_MM * px, 0.0
        if y + sh > bottom:
            break  # the sheet is full
        turn[folder] += 1
        # Whole-pixel offsets keep each symbol's fractional placement its own.
        ox = x + pen / 2 - box[0] * scale + rng.uniform(0, 1)
        oy = y + pen / 2 + box[3] * scale + rng.uniform(0, 1)

        def at(p):
            return (ox + p[0] * scale, oy - p[1] * scale)

        out.write("symbol %s %s\n" % (folder, path_name.replace(" ", "_")))
        for code, data in items:
            if code in ("L", "T"):
                a, b = at(data[0]), at(data[1])
                out.write("%s %s %.4f %.4f %.4f %.4f %.4f\n" % (code, folder, pen, a[0], a[1], b[0], b[1]))
            elif code == "C":
                c = at(data[0])
                out.write("C %s %.4f %.4f %.4f %.4f\n" % (folder, pen, c[0], c[1], data[1] * scale))
            elif code == "A":
                c = at(data[0])
                # y flips: angles and turns change sign.
                out.write("A %s %.4f %.4f %.4f %.4f %.7f %.7f\n"
                          % (folder, pen, c[0], c[1], data[1] * scale, -data[2], -data[3]))
            elif code == "D":
                p = at(data)
                out.write("D %s %.4f %.4f %.4f\n" % (folder, pen, p[0], p[1]))
            else:
                points = [at(p) for p in sampled(data, scale)]
                if code == "F" and len(points) > 1 and points[0] == points[-1]:
                    points.pop()
                if len(points) < 2 or (code == "F" and len(points) < 3):
                    continue
                coords = " ".join("%.4f %.4f" % p for p in points)
                if code == "P":
                    out.write("P %s %.4f %d %s\n" % (folder, pen, len(points), coords))
                else:
                    out.write("F %s %d %s\n" % (folder, len(points), coords))
        x += sw + GAP_MM * px
        shelf = max(shelf, sh)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: librecad_sheets.py OUT [LIBRARY]")
    library = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/librecad/library"
    if not os.path.isdir(os.path.join(library, "plan")):
        sys.exit("no parts library at %s: apt-get install librecad-data" % library)
    symbols = load_symbols(library)
    with open(sys.argv[1], "w") as out:
        for name, w, h, dpi in SHEETS:
            write_sheet(out, name, w, h, dpi, symbols, random.Random(SEED + dpi))


if __name__ == "__main__":
    main()
