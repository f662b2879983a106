#!/usr/bin/python3
"""The colour layers' measures of one traced sheet against its truth.

  colour_measure.py DXF TRUTH HEIGHT

Every traced entity is walked every pixel; a point within w/2 + 2 px of
primitives of one ink only is that ink's, one near two inks lies at a
crossing and is left out. Prints: the share of the traced length on the
layer of its true ink, the entities whose layer is not the ink of most of
their length (those that pass a crossing apart), ezdxf's audit errors, the
layers listed. Exits 1 when a target is missed (>= 99 %, no stroke moved
by a crossing, no audit error)."""
import math
import sys

import ezdxf
from ezdxf import path as dxf_path
import numpy as np


def read_truth(path):
    primitives = []
    for line in open(path):
        ink, width, kind, *values = line.split()
        primitives.append((ink, float(width), kind, [float(v) for v in values]))
    return primitives


def distance(primitive, x, y):
    _, _, kind, v = primitive
    if kind == "segment":
        ax, ay, bx, by = v
        dx, dy = bx - ax, by - ay
        t = np.clip(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0)
        return np.hypot(x - ax - t * dx, y - ay - t * dy)
    cx, cy, r = v[:3]
    d = np.abs(np.hypot(x - cx, y - cy) - r)
    if kind == "circle":
        return d
    start, sweep = v[3], v[4]
    # Angles from +x towards +y (y down); inside the sweep: the distance to the circle.
    a = np.arctan2(y - cy, x - cx)
    lo = start if sweep > 0 else start + sweep
    inside = np.mod(a - lo, 2 * math.pi) <= abs(sweep)
    ends = []
    for t in (start, start + sweep):
        ex, ey = cx + r * math.cos(t), cy + r * math.sin(t)
        ends.append(np.hypot(x - ex, y - ey))
    return np.where(inside, d, np.minimum(ends[0], ends[1]))


def entity_points(entity, height):
    try:
        path = dxf_path.make_path(entity)
    except TypeError:
        return np.empty((0, 2))
    points = list(path.flattening(0.25, segments=8))
    if len(points) == 0:
        return np.empty((0, 2))
    walked = [points[0]]
    for a, b in zip(points, points[1:]):
        n = max(1, int(math.ceil((b - a).magnitude)))
        walked += [a.lerp(b, (i + 1) / n) for i in range(n)]
    return np.array([(p.x, height - p.y) for p in walked])


def main():
    dxf, truth, height = sys.argv[1], read_truth(sys.argv[2]), float(sys.argv[3])
    doc = ezdxf.readfile(dxf)
    inks = sorted({p[0] for p in truth})
    right = total = 0.0
    wrong_entities = crossed_wrong = crossed = entities = 0
    for entity in doc.modelspace():
        pts = entity_points(entity, height)
        if len(pts) == 0:
            continue
        near = {ink: np.zeros(len(pts), bool) for ink in inks}
        for p in truth:
            near[p[0]] |= distance(p, pts[:, 0], pts[:, 1]) <= p[1] / 2 + 2
        count = sum(near[ink].astype(int) for ink in inks)
        alone = count == 1
        if not alone.any():
            continue
        entities += 1
        lengths = {ink: int((near[ink] & alone).sum()) for ink in inks}
        right += lengths.get(entity.dxf.layer, 0)
        total += sum(lengths.values())
        most = max(lengths, key=lengths.get)
        wrong = entity.dxf.layer != most
        wrong_entities += wrong
        if (count > 1).any():
            crossed += 1
            crossed_wrong += wrong
    errors = len(doc.audit().errors)
    layers = sorted(l.dxf.name for l in doc.layers if l.dxf.name not in ("0", "Defpoints"))
    share = 100.0 * right / total if total else 0.0
    print(f"on its ink's layer {share:6.2f} % of {total:.0f} px; entities {entities}, "
          f"on another ink's {wrong_entities}, through crossings {crossed} of which moved {crossed_wrong}; "
          f"audit errors {errors}; layers {' '.join(layers)}")
    return 0 if share >= 99.0 and crossed_wrong == 0 and errors == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
