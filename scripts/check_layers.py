#!/usr/bin/env python3
"""Fails when a source file includes a header of a module it may not use.

Each module is a folder; a file belongs to the deepest module folder that
holds it. A module may include its own headers and those of the modules it
builds on (directly or through others), never one above it. Tests, benches
and fuzz targets sit above everything and are not checked.
"""
import pathlib
import re
import sys

# Each module with the modules it builds on directly, lowest first.
MODULES = {
    "fault": [],
    "linalg": [],
    "geometry": [],
    "fileio": ["fault"],
    "settings": ["fileio", "fault"],
    "dxf": ["fileio", "geometry", "fault"],
    "imaging": ["fileio", "fault"],
    "imaging/kit": ["imaging"],
    "ink": ["imaging"],
    "trace": ["ink", "geometry"],
    "text": ["ink", "geometry", "fault"],
    "record": ["settings", "geometry", "ink"],
    "layers": ["dxf", "geometry"],
    "convert": ["ink", "trace", "text", "record", "layers", "dxf", "settings", "geometry"],
    "fit": ["linalg", "geometry", "fileio", "settings", "fault"],
    "cli": ["convert", "fit"],
    "calibration": ["fit", "linalg", "settings", "record", "dxf", "geometry"],
    "widgets": ["fault"],
    "app/run": ["convert", "imaging/kit"],
    "calibration/window": ["calibration", "app/run", "widgets", "convert", "imaging/kit"],
    "app": ["calibration/window", "app/run", "widgets", "cli"],
}
# Format subfolders are parts of the decoder library.
PARTS = {"imaging/bmp": "imaging", "imaging/gif": "imaging", "imaging/png": "imaging", "imaging/tiff": "imaging"}


def module_of(path: str):
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:n])
        if folder in PARTS:
            return PARTS[folder]
        if folder in MODULES:
            return folder
    return None


def allowed(module: str) -> set:
    seen, todo = {module}, list(MODULES[module])
    while todo:
        m = todo.pop()
        if m not in seen:
            seen.add(m)
            todo.extend(MODULES[m])
    return seen


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    faults = []
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        rel = file.relative_to(root).as_posix()
        if rel.split("/")[0] in ("tests", "bench", "fuzz") or rel.startswith("build"):
            continue
        module = module_of(rel)
        if module is None:
            faults.append(f"{rel}: in no module")
            continue
        ok = allowed(module)
        for target in include.findall(file.read_text(encoding="utf-8")):
            other = module_of(target)
            if other is None:
                faults.append(f"{rel}: includes {target}, which is in no module")
            elif other not in ok:
                faults.append(f"{rel}: module {module} includes {target} of module {other}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
