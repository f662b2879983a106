#!/usr/bin/env python3
"""Scores text_bench's results: per class, character accuracy
(1 - edit distance / length, summed over the truth's strings), strings found,
TEXT entities where the truth has none, insertion point, height and angle
errors; with --cli, the same accuracy for the tesseract command line run on
the whole sheet (--psm 11 and --psm 3, jpn+eng), each truth string matched to
the output line that suits it best, each line used once (which favours the
command line: its place is not checked), and the command line's seconds.

    text_accuracy.py RESULTS.jsonl [--cli]
"""
import json
import math
import subprocess
import sys
import time
from collections import defaultdict


def distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
    return row[-1]


def squeeze(text):
    # Spaces are not scored: the truth's and the readers' word spaces differ.
    return "".join(text.split())


def score_ours(sheet):
    h = sheet["truth"][0]["height"]
    mm_per_px = 25.4 / sheet["dpi"]
    used, errors, length, found, place, heights, angles = set(), 0, 0, 0, [], [], []
    for t in sheet["truth"]:
        best, best_d = None, 1e300
        for i, r in enumerate(sheet["read"]):
            d = math.hypot(r["x"] - t["x"], r["y"] - t["y"])
            if i not in used and d < best_d:
                best, best_d = i, d
        truth = squeeze(t["text"])
        length += len(truth)
        if best is None or best_d > 1.5 * h:
            errors += len(truth)
            continue
        used.add(best)
        r = sheet["read"][best]
        found += 1
        errors += min(len(truth), distance(truth, squeeze(r["text"])))
        place.append(best_d * mm_per_px)
        heights.append(abs(r["height"] - t["height"]) / t["height"])
        angles.append(abs((r["degrees"] - t["degrees"] + 180) % 360 - 180))
    return errors, length, found, len(sheet["read"]) - len(used), place, heights, angles


def score_cli(sheet, psm):
    start = time.monotonic()
    out = subprocess.run(["tesseract", sheet["png"], "-", "-l", "jpn+eng", "--psm", str(psm)],
                         capture_output=True, text=True).stdout
    seconds = time.monotonic() - start
    lines = [squeeze(l) for l in out.splitlines() if l.strip()]
    # Each output line serves one truth string at most (the sheet repeats
    # its strings at five angles), best matches first.
    pairs = sorted((distance(squeeze(t["text"]), l), ti, li)
                   for ti, t in enumerate(sheet["truth"]) for li, l in enumerate(lines))
    best, used = {}, set()
    for d, ti, li in pairs:
        if ti not in best and li not in used:
            best[ti] = d
            used.add(li)
    errors = length = 0
    for ti, t in enumerate(sheet["truth"]):
        truth = squeeze(t["text"])
        length += len(truth)
        errors += min(len(truth), best.get(ti, len(truth)))
    return errors, length, seconds


def main():
    cli = "--cli" in sys.argv
    classes = defaultdict(lambda: defaultdict(float))
    lists = defaultdict(lambda: defaultdict(list))
    for line in open(sys.argv[1], encoding="utf-8"):
        sheet = json.loads(line)
        script = "a1 mixed" if sheet["sheet"].startswith("a1") else "japanese" if sheet["japanese"] else "latin"
        key = f'{script} {sheet["mm"]:>3} mm {sheet["dpi"]} dpi {"gray" if sheet["gray"] else "clean"}'
        c = classes[key]
        e, n, found, extra, place, heights, angles = score_ours(sheet)
        c["errors"] += e
        c["length"] += n
        c["found"] += found
        c["strings"] += len(sheet["truth"])
        c["extra"] += extra
        c["seconds"] += sheet["seconds"]
        lists[key]["place"] += place
        lists[key]["heights"] += heights
        lists[key]["angles"] += angles
        if cli:
            for psm in (11, 3):
                e, n, seconds = score_cli(sheet, psm)
                c[f"cli{psm}"] += e
                c[f"cli{psm}seconds"] += seconds
    print("class | ours | found | extra | point mm (max) | height % (max) | angle ° (max) | seconds"
          + (" | psm 11 (seconds) | psm 3 (seconds)" if cli else ""))
    for key in sorted(classes):
        c, l = classes[key], lists[key]
        acc = lambda e: 100 * (1 - e / c["length"])
        row = (f'{key} | {acc(c["errors"]):.1f} % | {c["found"]:.0f}/{c["strings"]:.0f} | {c["extra"]:.0f} | '
               f'{max(l["place"], default=0):.2f} | {100 * max(l["heights"], default=0):.0f} | '
               f'{max(l["angles"], default=0):.1f} | {c["seconds"]:.1f}')
        if cli:
            row += (f' | {acc(c["cli11"]):.1f} % ({c["cli11seconds"]:.1f}) |'
                    f' {acc(c["cli3"]):.1f} % ({c["cli3seconds"]:.1f})')
        print(row)


if __name__ == "__main__":
    main()
