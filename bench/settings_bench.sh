#!/usr/bin/env bash
# The settings file benchmark: SHEETS small sheets, each calibrated in a
# settings file of about 467 KB (the sheets' sections and the control points
# a long use leaves), converted with --calibration (each sheet's own stored
# coefficients and options) and with --calibration-of (one sheet's
# coefficients for all). The settings file is read once a batch, so the two
# should take about as long, whatever the file's size.
# Usage: bench/settings_bench.sh PROGRAM_DIR [WORK_DIR] [SHEETS]  (PROGRAM_DIR holds rastline2: build/app)
set -euo pipefail
build=${1:?the folder holding rastline2}
work=${2:-/tmp/rastline-settings-bench}
sheets=${3:-1000}
program=$build/rastline2
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY  # the command line needs no display

rm -rf "$work" && mkdir -p "$work/scans"
python3 - "$work" "$sheets" <<'PY'
import struct, sys, zlib
work, sheets = sys.argv[1], int(sys.argv[2])
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# A 16 x 16 grey sheet with a diagonal line.
rows = b"".join(b"\0" + bytes(0 if x == y else 255 for x in range(16)) for y in range(16))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 0, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
conversion = "変換".encode("cp932")
points = "座標".encode("cp932")
ini = bytearray()
for i in range(sheets):
    name = f"{work}/scans/sheet{i:05}.png"
    open(name, "wb").write(png)
    ini += b"[" + name.encode() + conversion + b"]\r\n"
    for key, value in zip("ABCDEFGH", ("0.0846", "0.0001", "0", "-3.5", "0.0002", "-0.0846", "0", "600.25")):
        ini += f"{key}={value}\r\n".encode()
    ini += b"[" + name.encode() + points + b"]\r\n"
# Control points of earlier sheets fill the file to about 467 KB.
n = 0
while len(ini) < 467_000:
    ini += f"[/archive/old/sheet{n:05}.tif".encode() + points + b"]\r\n"
    ini += b"".join(f"{k}={k * 100},{k * 80},{k * 2.54:.2f},{k * 2.03:.2f}\r\n".encode() for k in range(1, 9))
    n += 1
open(f"{work}/rastline2.Ini", "wb").write(ini)
PY
echo "sheets=$sheets settings_bytes=$(stat -c %s "$work/rastline2.Ini")"

measure() {
  local name=$1
  shift
  rm -rf "$work/out"
  /usr/bin/time -f "%e" -o "$work/time.txt" "$program" convert --quiet --jobs 1 --output-dir "$work/out" \
    --settings "$work/rastline2.Ini" "$@" "$work"/scans/*.png
  echo "$name seconds=$(cat "$work/time.txt") dxf_files=$(ls "$work/out" | wc -l)"
}

measure calibration --calibration
measure calibration_of --calibration-of "$work/scans/sheet00000.png"
