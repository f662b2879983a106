#!/usr/bin/env bash
# The decoders side by side with potrace, each run measured on its own
# (/usr/bin/time: wall seconds and peak resident KiB):
#  1. the A0 400 dpi bilevel G4 sheet: whole conversion vs potrace -b dxf on
#     the same pixels as PBM;
#  2. a 300 dpi colour A0 PNG drawing: whole conversion vs potrace on the
#     same pixels as PPM; decoding alone for scale;
#  3. a 600 dpi colour A0 PNG (19866 x 28064): whole conversion, memory.
# Usage: bench/run_decoders_bench.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
build=${1:?build dir}
work=${2:-/tmp/rastline-bench}
mkdir -p "$work"
command -v potrace >/dev/null || { echo "potrace missing: apt-get install potrace"; exit 1; }
measure() {  # label command...
  local label=$1
  shift
  /usr/bin/time -f "$label wall_s=%e peak_mib=%M" "$@" 2>&1 >/dev/null | tail -1 |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^peak_mib=/) { split($i, a, "="); $i = sprintf("peak_mib=%.1f", a[2] / 1024) } print }'
}

[ -f "$work/a0_scan.tif" ] || "$build/bench/make_a0_scan" "$work"
[ -f "$work/a0_colour_300.png" ] || "$build/bench/make_a0_colour" "$work" 300 ppm
[ -f "$work/a0_colour_600.png" ] || "$build/bench/make_a0_colour" "$work" 600

echo "== idle program"
measure "idle" "$build/bench/conversion_bench" idle
echo "== A0 400 dpi G4"
measure "rastline2 convert" "$build/bench/conversion_bench" convert "$work/a0_scan.tif" "$work/out.dxf"
measure "potrace -b dxf" potrace -b dxf -o "$work/potrace.dxf" "$work/a0_scan.pbm"
echo "== A0 300 dpi colour PNG"
measure "decode only" "$build/bench/conversion_bench" decode "$work/a0_colour_300.png"
measure "rastline2 convert" "$build/bench/conversion_bench" convert "$work/a0_colour_300.png" "$work/out.dxf"
measure "potrace -b dxf" potrace -b dxf -o "$work/potrace.dxf" "$work/a0_colour_300.ppm"
echo "== A0 600 dpi colour PNG"
measure "rastline2 convert" "$build/bench/conversion_bench" convert "$work/a0_colour_600.png" "$work/out.dxf"
rm -f "$work/out.dxf" "$work/potrace.dxf"
