#!/usr/bin/env python3
"""The white rules on five kinds of synthetic A3 scans, against tuned peers.

    bench/ink_scans.py BUILD DIR [ours|peers|all] [KIND ...]

Makes the scans and their truth in DIR with BUILD/bench/ink_scans (once),
stores them as the program reads them (a JPEG-compressed RGB TIFF for the
yellowed sheet, PNG for the others), then prints agreement, recall and
precision per scan for this program's rules and for potrace's mkbitmap and
ImageMagick's -lat, each at the best of a small grid of settings (best
agreement with the truth; the settings are printed). Run it under `nice`.
"""
import os
import subprocess
import sys

KINDS = ["a_yellowed", "b_diazo", "c_pencil", "d_photocopy", "e_phone"]
IMAGEMAGICK = "/usr/bin/convert-im6.q16"  # ImageMagick itself, not a wrapper
OUR_RULES = ["exact", "auto", "adaptive", "adaptive:5", "adaptive:10", "adaptive:20", "adaptive:30", "local"]


def run(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def scores(line):
    words = line.split()
    return {words[i]: float(words[i + 1]) for i in range(0, 6, 2)}


def prepare(build, folder):
    if not os.path.exists(os.path.join(folder, "truth.pbm")):
        os.makedirs(folder, exist_ok=True)
        run([os.path.join(build, "bench", "ink_scans"), "make", folder])
    inputs = {}
    for kind in KINDS:
        raw = os.path.join(folder, kind + (".pgm" if kind in ("c_pencil", "d_photocopy") else ".ppm"))
        if kind == "a_yellowed":
            image = os.path.join(folder, kind + ".tif")
            peer = os.path.join(folder, kind + "_decoded.ppm")
            if not os.path.exists(image):
                run([IMAGEMAGICK, raw, "-density", "300", "-units", "PixelsPerInch", "-compress", "JPEG",
                     "-quality", "75", image])
                run([IMAGEMAGICK, image, peer])
        else:
            image = os.path.join(folder, kind + ".png")
            peer = raw
            if not os.path.exists(image):
                run([IMAGEMAGICK, raw, "-density", "300", "-units", "PixelsPerInch", image])
        inputs[kind] = (image, peer)
    return inputs


def show(kind, what, s):
    print(f"  {kind:12} {what:34} agreement {s['agreement']:.5f}  recall {s['recall']:.4f}  "
          f"precision {s['precision']:.4f}", flush=True)


def tune(kind, name, settings, produce, score):
    """The best agreement over settings; produce(setting) writes the bitmap."""
    best = None
    for setting in settings:
        produce(setting)
        s = score()
        if best is None or s["agreement"] > best[1]["agreement"]:
            best = (setting, s)
    return best


def main():
    build, folder = sys.argv[1], sys.argv[2]
    which = sys.argv[3] if len(sys.argv) > 3 else "all"
    kinds = sys.argv[4:] or KINDS
    tool = os.path.join(build, "bench", "ink_scans")
    truth = os.path.join(folder, "truth.pbm")
    inputs = prepare(build, folder)
    for kind in kinds:
        # One bitmap a kind, so that kinds can be scored side by side.
        out = os.path.join(folder, kind + "_out.pbm")
        score = lambda: scores(run([tool, "score", truth, out]))
        image, peer = inputs[kind]
        if which in ("ours", "all"):
            for rule in OUR_RULES:
                show(kind, rule, scores(run([tool, "rule", truth, image, rule])))
        if which in ("peers", "all"):
            # mkbitmap: high-pass filter radius f, threshold t, no scaling.
            mk = lambda ft: run(["mkbitmap", "-s", "1", "-f", str(ft[0]), "-t", str(ft[1]), "-o", out, peer])
            grid = [(f, t) for f in (1, 2, 3, 4, 6, 8, 16, 32) for t in (0.35, 0.45, 0.55, 0.65)]
            (f, t), s = tune(kind, "mkbitmap", grid, mk, score)
            steps = (-0.075, -0.05, -0.025, 0, 0.025, 0.05, 0.075)
            (f, t), s = tune(kind, "mkbitmap", [(f, round(t + d, 3)) for d in steps], mk, score)
            (f, t), s = tune(kind, "mkbitmap", [(f, round(t + d, 4)) for d in (-0.0125, 0, 0.0125)], mk, score)
            show(kind, f"mkbitmap -s 1 -f {f} -t {t}", s)
            # ImageMagick: white when at least the window's mean less o %.
            lat = lambda wo: run([IMAGEMAGICK, peer, "-colorspace", "Gray", "-lat", f"{wo[0]}x{wo[0]}-{wo[1]}%", out])
            grid = [(w, o) for w in (3, 5, 7, 9, 11, 15, 21, 31, 61) for o in (3, 6, 10, 15, 20)]
            (w, o), s = tune(kind, "lat", grid, lat, score)
            (w, o), s = tune(kind, "lat", [(w, o + d) for d in (-3, -1.5, 0, 1.5, 3) if o + d > 0], lat, score)
            (w, o), s = tune(kind, "lat", [(w, o + d) for d in (-0.75, 0, 0.75) if o + d > 0], lat, score)
            show(kind, f"convert -lat {w}x{w}-{o}%", s)


if __name__ == "__main__":
    main()
