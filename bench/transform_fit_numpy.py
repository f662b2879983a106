#!/usr/bin/python3
"""Cross-checks the linear calibration fits against numpy's lstsq.

Writes random noisy point sets as CSV, runs transform_fit_bench on each and
compares the parameters and the RMS with numpy.linalg.lstsq. numpy solves in
float64, so its own error on the small c·r coefficient is near 1e-9; the
check passes below 1e-8 relative (the tests hold the fits to 1e-9 against a
long-double reference). Needs python3-numpy; not part of the tests.

    bench/transform_fit_numpy.py build/bench/transform_fit_bench
"""
import subprocess
import sys
import tempfile

import numpy as np


def design(kind, c, r):
    one, zero = np.ones_like(c), np.zeros_like(c)
    if kind == "similarity":
        top = np.column_stack([c, r, one, zero])
        bottom = np.column_stack([-r, c, zero, one])
        return top, bottom
    cols = [c, r, c * r, one] if kind == "bilinear-lsq" else [c, r, one]
    return np.column_stack(cols), None


def lstsq(a, y):
    # Columns scaled to unit length, so that float64 keeps the small ones.
    norms = np.linalg.norm(a, axis=0)
    x, *_ = np.linalg.lstsq(a / norms, y, rcond=None)
    return x / norms


def reference(kind, c, r, X, Y):
    a, b = design(kind, c, r)
    if kind == "similarity":
        s = lstsq(np.vstack([a, b]), np.concatenate([X, Y]))
        return np.array([s[0], s[1], 0, s[2], s[1], -s[0], 0, s[3]])
    px = lstsq(a, X)
    py = lstsq(a, Y)
    if kind == "affine":
        px, py = np.insert(px, 2, 0), np.insert(py, 2, 0)
    return np.concatenate([px, py])


def main():
    program = sys.argv[1]
    rng = np.random.default_rng(19)
    worst, where = 0.0, "none"
    for kind in ("similarity", "affine", "bilinear-lsq"):
        for _ in range(20):
            n = int(rng.integers(6, 60))
            c, r = rng.uniform(0, 3000, n), rng.uniform(0, 2000, n)
            A = rng.uniform(-0.1, 0.1, 8)
            X = A[0] * c + A[1] * r + 1e-7 * c * r + 5e4 + rng.normal(0, 0.5, n)
            Y = A[4] * c + A[5] * r - 2e-7 * c * r + 7e4 + rng.normal(0, 0.5, n)
            with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
                f.write("x,y,X,Y,enabled\n")
                for row in zip(c, r, X, Y):
                    f.write("%r,%r,%r,%r,1\n" % row)
            out = subprocess.run([program, f.name, kind], capture_output=True, text=True, check=True)
            got = np.array([float(v) for v in out.stdout.split()])
            want = reference(kind, c, r, X, Y)
            rms = np.sqrt(np.mean((design_map(want, c, r)[0] - X) ** 2 + (design_map(want, c, r)[1] - Y) ** 2))
            for k, (g, w) in enumerate(zip(got, np.append(want, rms))):
                if w != 0 and abs(g - w) / abs(w) > worst:
                    worst = abs(g - w) / abs(w)
                    where = "%s, value %d" % (kind, k)
    print("largest relative difference from numpy: %.3g (%s)" % (worst, where))
    return 0 if worst < 1e-8 else 1


def design_map(p, c, r):
    return p[0] * c + p[1] * r + p[2] * c * r + p[3], p[4] * c + p[5] * r + p[6] * c * r + p[7]


if __name__ == "__main__":
    sys.exit(main())
