#!/usr/bin/python3
"""Pen layers and linetypes of traced sheets against their truth.

Each sheet of bench/layers/linetype_sheets.cpp is converted clean and as a
scan (--white auto) with --trace centerline --layers pen, then read back by
ezdxf:
- pen layers: of the traced length lying on an object (within max(3, w) px of
  its centre curve), the share on the layer of its pen, each pen's layer being
  the one most of its length lands on (no two pens one layer);
- linetypes: of the dashed, dash-dot, long-short-short and dotted lines and
  circles, the share traced as one entity (a LINE, a CIRCLE) in the right
  linetype covering at least 90 % of what was drawn of it;
- ezdxf's audit errors; $EXTMIN/$EXTMAX against the box of the pieces drawn
  (within the widest pen's width).

  linetype_measure.py SHEETS PROGRAM OUT
"""
import json
import math
import pathlib
import subprocess
import sys

import ezdxf
import ezdxf.path
import numpy as np

sheets, program, out = (pathlib.Path(a) for a in sys.argv[1:4])
out.mkdir(parents=True, exist_ok=True)


def convert(image, dxf, scan):
    white = ["--white", "auto"] if scan else []
    subprocess.run([str(program), "convert", "--trace", "centerline", "--layers", "pen", *white, "-q", "-o",
                    str(dxf), str(image)], check=True)


def samples(entity, height):
    """The entity's centre curve as points in pixels (rows down), about every 1 px."""
    if entity.dxftype() == "POINT":
        p = entity.dxf.location
        return np.array([[p.x, height - 1 - p.y]])
    try:
        path = ezdxf.path.make_path(entity)
    except TypeError:
        return np.zeros((0, 2))
    pts = np.array([[v.x, height - 1 - v.y] for v in path.flattening(0.25, segments=8)])
    if len(pts) < 2:
        return pts
    # Dense enough that the midpoints of its steps weigh its length.
    dense = [pts[0]]
    for a, b in zip(pts[:-1], pts[1:]):
        n = max(1, int(math.ceil(np.linalg.norm(b - a))))
        dense.extend(a + (b - a) * (k / n) for k in range(1, n + 1))
    return np.array(dense)


def distance(obj, pts):
    if obj["round"]:
        c = np.array(obj["centre"])
        return np.abs(np.linalg.norm(pts - c, axis=1) - obj["radius"])
    a, b = np.array(obj["a"]), np.array(obj["b"])
    d = b - a
    t = np.clip(((pts - a) @ d) / (d @ d), 0, 1)
    return np.linalg.norm(pts - (a + t[:, None] * d), axis=1)


def kind_of(linetype):
    name = linetype.upper()
    return name.split("-")[0] if name not in ("BYLAYER", "BYBLOCK") else "CONTINUOUS"


def measure(truth, dxf):
    doc = ezdxf.readfile(dxf)
    height = truth["height"]
    objects = truth["objects"]
    entities = [e for e in doc.modelspace()]
    traced = [(e, samples(e, height)) for e in entities]
    # Pen layers.
    by = {}  # (pen, layer) -> length
    for e, pts in traced:
        if len(pts) < 2:
            continue
        mids = 0.5 * (pts[1:] + pts[:-1])
        steps = np.linalg.norm(pts[1:] - pts[:-1], axis=1)
        dists = np.array([distance(o, mids) for o in objects])
        nearest = dists.argmin(axis=0)
        for k in range(len(mids)):
            o = objects[nearest[k]]
            if dists[nearest[k], k] <= max(3.0, o["width"]):
                key = (o["pen"], e.dxf.layer)
                by[key] = by.get(key, 0.0) + steps[k]
    total = sum(by.values())
    right, taken = 0.0, set()
    for (pen, layer), length in sorted(by.items(), key=lambda kv: -kv[1]):
        if pen in {p for p, _ in taken} or layer in {l for _, l in taken}:
            continue
        taken.add((pen, layer))
        right += length
    # Linetypes.
    dashed = [o for o in objects if o["linetype"] != "CONTINUOUS"]
    good = 0
    failures = []
    for o in dashed:
        tol = max(3.0, 1.5 * o["width"])
        on = [(e, pts) for e, pts in traced if len(pts) and (distance(o, pts) <= tol).mean() >= 0.6]
        ok = False
        if len(on) == 1:
            e, pts = on[0]
            want = "CIRCLE" if o["round"] else "LINE"
            span = o["span"]  # from the first piece drawn to the last
            length = np.linalg.norm(pts[1:] - pts[:-1], axis=1).sum() if len(pts) > 1 else 0
            ok = e.dxftype() == want and kind_of(e.dxf.linetype) == o["linetype"] and length >= 0.9 * span
        good += ok
        if not ok:
            failures.append("%s %s w%.1f: %s" % ("circle" if o["round"] else "line", o["linetype"], o["width"],
                                                 ", ".join("%s %s" % (e.dxftype(), e.dxf.linetype) for e, _ in on[:6])
                                                 + (" ..." if len(on) > 6 else "")))
    # Extents: the box of the pieces drawn.
    lo, hi = np.array(truth["box"][:2]), np.array(truth["box"][2:])
    # In world units: y up.
    true_box = (lo[0], height - 1 - hi[1], hi[0], height - 1 - lo[1])
    emin, emax = doc.header.get("$EXTMIN"), doc.header.get("$EXTMAX")
    box = (emin[0], emin[1], emax[0], emax[1]) if emin and emax else None
    off = max(abs(a - b) for a, b in zip(box, true_box)) if box else math.inf
    return {
        "pen": (right, total),
        "linetypes": (good, len(dashed)),
        "failures": failures,
        "audit": len(doc.audit().errors),
        "extents_off": off,
        "widest": max(truth["pens"]),
    }


rows = []
ok = True
for truth_file in sorted(sheets.glob("*.json")):
    truth = json.loads(truth_file.read_text())
    name = truth_file.stem
    for reading in ("clean", "scan"):
        dxf = out / f"{name}-{reading}.dxf"
        convert(sheets / f"{name}-{reading}.png", dxf, reading == "scan")
        m = measure(truth, str(dxf))
        rows.append((name, reading, m))

print("| sheet | reading | on its pen's layer | linetypes one entity, right type | audit errors | extents off (px) |")
print("|---|---|---|---|---|---|")
sums = {}
for name, reading, m in rows:
    right, total = m["pen"]
    good, n = m["linetypes"]
    s = sums.setdefault(reading, [0.0, 0.0, 0, 0, 0, 0])
    s[0] += right
    s[1] += total
    s[2] += good
    s[3] += n
    s[4] += m["audit"]
    s[5] += m["extents_off"] > m["widest"]
    print("| %s | %s | %.2f %% | %s | %d | %.2f (widest pen %.1f) |" % (
        name, reading, 100 * right / total if total else 0, "%d / %d" % (good, n) if n else "-", m["audit"],
        m["extents_off"], m["widest"]))
print()
targets = {"clean": 98.0, "scan": 95.0}
for reading, (right, total, good, n, audit, extents) in sums.items():
    share, types = 100 * right / total, 100 * good / n
    met = share >= targets[reading] and types >= 95.0 and audit == 0 and extents == 0
    ok = ok and met
    print("%s: %.2f %% of the traced length on its pen's layer (target %.0f %%), %.1f %% of %d dashed objects "
          "one entity of the right linetype (target 95 %%), %d audit errors, %d sheets' extents off by more "
          "than the widest pen: %s" % (reading, share, targets[reading], types, n, audit, extents,
                                         "met" if met else "NOT MET"))
for name, reading, m in rows:
    for f in m["failures"]:
        print("  %s %s: %s" % (name, reading, f))
sys.exit(0 if ok else 1)
