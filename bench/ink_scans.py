#!/usr/bin/env python3
"""The white rules on synthetic A3 scans of three drawings, against tuned peers.

    bench/ink_scans.py BUILD DIR [--seeds 1,2,3] [--jobs N] [--drawings D,..]
                       [--kinds K,..] [--rules R,..] [--no-peers]

For every drawing and seed, makes the five kinds of scans and the truth in
DIR with BUILD/bench/ink_scans (once), stores them as the program reads them
(a JPEG-compressed RGB TIFF of the drawn quality for the yellowed sheet, PNG
for the others), and scores every rule (a --white text, "+S" adding a
--despeckle text) and potrace's mkbitmap and ImageMagick's -lat, each at
the best of a small grid of settings (best agreement with the truth), per
pixel: agreement, ink recall, ink precision. Scores are kept in
DIR/scores.jsonl, so that a second run only scores what is new; the tables
for bench/ink_scans.md are printed at the end: per kind and drawing the
worst over the seeds and the mean. Run it under `nice`.
"""
import argparse
import json
import multiprocessing
import os
import subprocess

KINDS = ["a_yellowed", "b_diazo", "c_pencil", "d_photocopy", "e_phone"]
DRAWINGS = ["mechanical", "plan", "schematic"]
IMAGEMAGICK = "/usr/bin/convert-im6.q16"  # ImageMagick itself, not a wrapper
PEERS = ["mkbitmap", "lat"]
RULES = ["local", "auto", "adaptive", "adaptive:20"]


def run(args):
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
    return subprocess.run(args, check=True, capture_output=True, text=True, env=env).stdout


def scores(line):
    words = line.split()
    return {words[i]: float(words[i + 1]) for i in range(0, 6, 2)}


def parameters(folder, drawing, seed):
    """Each kind's drawn parameters, by name."""
    found = {}
    with open(os.path.join(folder, f"{drawing}-{seed}.params")) as f:
        for line in f:
            words = line.split()
            found[words[0]] = {words[i]: float(words[i + 1]) for i in range(1, len(words) - 1, 2)}
    return found


def prepare(tool, folder, drawing, seed):
    stem = os.path.join(folder, f"{drawing}-{seed}")
    if not os.path.exists(stem + ".params"):
        run([tool, "make", folder, drawing, str(seed)])
    drawn = parameters(folder, drawing, seed)
    inputs = {}
    for kind in KINDS:
        raw = f"{stem}-{kind}" + (".pgm" if kind in ("c_pencil", "d_photocopy") else ".ppm")
        if kind == "a_yellowed":
            image, peer = f"{stem}-{kind}.tif", f"{stem}-{kind}_decoded.ppm"
            if not os.path.exists(peer):
                quality = str(int(drawn[kind]["quality"]))
                run([IMAGEMAGICK, raw, "-density", "300", "-units", "PixelsPerInch", "-compress", "JPEG",
                     "-quality", quality, image])
                run([IMAGEMAGICK, image, peer])
        else:
            image, peer = f"{stem}-{kind}.png", raw
            if not os.path.exists(image):
                run([IMAGEMAGICK, raw, "-density", "300", "-units", "PixelsPerInch", image])
        inputs[kind] = (image, peer)
    return inputs


def tune(settings, produce, score):
    """The best agreement over settings; produce(setting) writes the bitmap."""
    best = None
    for setting in settings:
        produce(setting)
        s = score()
        if best is None or s["agreement"] > best[1]["agreement"]:
            best = (setting, s)
    return best


def tuned_mkbitmap(peer, out, score):
    # High-pass filter radius f, threshold t, no scaling.
    mk = lambda ft: run(["mkbitmap", "-s", "1", "-f", str(ft[0]), "-t", str(ft[1]), "-o", out, peer])
    grid = [(f, t) for f in (1, 2, 3, 4, 6, 8, 16) for t in (0.35, 0.45, 0.55, 0.65)]
    (f, t), s = tune(grid, mk, score)
    if f == 16:  # the best at the grid's edge: the grid goes on
        (f, t), s = max([((f, t), s), tune([(32, t) for t in (0.35, 0.45, 0.55, 0.65)], mk, score)],
                        key=lambda b: b[1]["agreement"])
    (f, t), s = tune([(f, round(t + d, 3)) for d in (-0.075, -0.05, -0.025, 0, 0.025, 0.05, 0.075)], mk, score)
    (f, t), s = tune([(f, round(t + d, 4)) for d in (-0.0125, 0, 0.0125)], mk, score)
    return f"-f {f} -t {t}", s


def tuned_lat(peer, out, score):
    # White when at least the window's mean less o %.
    lat = lambda wo: run([IMAGEMAGICK, peer, "-colorspace", "Gray", "-lat", f"{wo[0]}x{wo[0]}-{wo[1]}%", out])
    grid = [(w, o) for w in (3, 5, 7, 9, 11, 15, 21) for o in (3, 6, 10, 15, 20)]
    (w, o), s = tune(grid, lat, score)
    if w == 21:  # the best at the grid's edge: the grid goes on
        (w, o), s = max([((w, o), s), tune([(w, o) for w in (31, 61) for o in (3, 6, 10, 15, 20)], lat, score)],
                        key=lambda b: b[1]["agreement"])
    (w, o), s = tune([(w, o + d) for d in (-3, -1.5, 0, 1.5, 3) if o + d > 0], lat, score)
    (w, o), s = tune([(w, o + d) for d in (-0.75, 0, 0.75) if o + d > 0], lat, score)
    return f"{w}x{w}-{o}%", s


def score_scan(job):
    """Scores of one scan: (drawing, seed, kind, image, peer, methods)."""
    tool, folder, drawing, seed, kind, image, peer, methods = job
    truth = os.path.join(folder, drawing + ".pbm")
    out = os.path.join(folder, f"{drawing}-{seed}-{kind}_out.pbm")
    score = lambda: scores(run([tool, "score", truth, out]))
    found = []
    for method in methods:
        if method == "mkbitmap":
            setting, s = tuned_mkbitmap(peer, out, score)
        elif method == "lat":
            setting, s = tuned_lat(peer, out, score)
        else:
            rule, _, specks = method.partition("+")
            setting, s = "", scores(run([tool, "rule", truth, image, rule, specks or "0"]))
        found.append({"drawing": drawing, "seed": seed, "kind": kind, "method": method, "setting": setting, **s})
    return found


def table(records, methods, drawings, kinds):
    """Per kind and drawing: each method's worst and mean; the best peer's."""
    def of(method, drawing, kind):
        return [r for r in records if (r["method"], r["drawing"], r["kind"]) == (method, drawing, kind)]

    lines = ["| kind | drawing | rule | agreement worst / mean | recall worst / mean | precision worst / mean | "
             "best peer's agreement worst / mean | rule − best peer, worst |",
             "|---|---|---|---|---|---|---|---|"]
    for kind in kinds:
        for drawing in drawings:
            peers = {}
            for r in records:
                if r["method"] in PEERS and (r["drawing"], r["kind"]) == (drawing, kind):
                    peers[r["seed"]] = max(peers.get(r["seed"], 0), r["agreement"])
            for method in methods:
                mine = of(method, drawing, kind)
                if not mine:
                    continue
                cells = []
                for key, digits in (("agreement", 5), ("recall", 4), ("precision", 4)):
                    values = [r[key] for r in mine]
                    cells.append(f"{min(values):.{digits}f} / {sum(values) / len(values):.{digits}f}")
                if peers:
                    best = list(peers.values())
                    cells.append(f"{min(best):.5f} / {sum(best) / len(best):.5f}")
                    margin = min(r["agreement"] - peers[r["seed"]] for r in mine if r["seed"] in peers)
                    cells.append(f"{margin:+.5f}")
                else:
                    cells += ["", ""]
                lines.append(f"| {kind} | {drawing} | {method} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("folder")
    parser.add_argument("--seeds", default="1,2,3")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--drawings", default=",".join(DRAWINGS))
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--rules", default=",".join(RULES))
    parser.add_argument("--no-peers", action="store_true")
    parser.add_argument("--again", action="store_true", help="score the rules again (after a change)")
    a = parser.parse_args()
    tool = os.path.join(a.build, "bench", "ink_scans")
    os.makedirs(a.folder, exist_ok=True)
    drawings, kinds, rules = a.drawings.split(","), a.kinds.split(","), a.rules.split(",")
    seeds = [int(s) for s in a.seeds.split(",")]
    store = os.path.join(a.folder, "scores.jsonl")
    records = []
    if os.path.exists(store):
        with open(store) as f:
            records = [json.loads(line) for line in f]
    if a.again:
        records = [r for r in records if r["method"] not in rules]
    done = {(r["drawing"], r["seed"], r["kind"], r["method"]) for r in records}
    wanted = rules + ([] if a.no_peers else PEERS)
    jobs = []
    with multiprocessing.Pool(a.jobs) as pool:
        inputs = pool.starmap(prepare, [(tool, a.folder, d, s) for d in drawings for s in seeds])
        for (drawing, seed), made in zip([(d, s) for d in drawings for s in seeds], inputs):
            for kind in kinds:
                methods = [m for m in wanted if (drawing, seed, kind, m) not in done]
                if methods:
                    jobs.append((tool, a.folder, drawing, seed, kind, *made[kind], methods))
        # The peers' tuning is the long part: those jobs first.
        jobs.sort(key=lambda j: -len([m for m in j[-1] if m in PEERS]))
        for found in pool.imap_unordered(score_scan, jobs):
            for r in found:
                print(f"  {r['drawing']:10} {r['seed']} {r['kind']:12} {r['method']:12} {r['setting']:14} "
                      f"agreement {r['agreement']:.5f} recall {r['recall']:.4f} precision {r['precision']:.4f}",
                      flush=True)
            records += found
            with open(store, "w") as f:
                for r in records:
                    f.write(json.dumps(r) + "\n")
    records = [r for r in records if r["drawing"] in drawings and r["seed"] in seeds and r["kind"] in kinds]
    print()
    print(table(records, rules + PEERS, drawings, kinds))


if __name__ == "__main__":
    main()
