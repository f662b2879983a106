#!/usr/bin/env bash
# The A0 conversion benchmark: decode, scan, DXF writing and the whole run on a
# synthetic 14032 x 19866 bilevel G4 scan, beside potrace on the same sheet.
# Usage: bench/run_conversion_bench.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
build=${1:?build dir}
work=${2:-/tmp/rastline-bench}
mkdir -p "$work"
command -v potrace >/dev/null || { echo "potrace missing: apt-get install potrace"; exit 1; }

[ -f "$work/a0_scan.tif" ] || "$build/bench/make_a0_scan" "$work"

echo "== decode";  "$build/bench/conversion_bench" decode "$work/a0_scan.tif"
echo "== scan";    "$build/bench/conversion_bench" scan "$work/a0_scan.tif"
echo "== convert"; "$build/bench/conversion_bench" convert "$work/a0_scan.tif" "$work/a0.dxf"
echo "== repaints"; "$build/bench/imaging_bench" "$work/a0_scan.tif"
size=$(stat -c %s "$work/a0.dxf")
echo "== writing a file of the same size ($size bytes)"
start=$(date +%s.%N)
head -c "$size" /dev/zero > "$work/same-size.bin"
end=$(date +%s.%N)
echo "write_s=$(echo "$end - $start" | bc -l)"
rm -f "$work/same-size.bin"
echo "== potrace -b dxf"
/usr/bin/time -f "potrace_s=%e potrace_peak_kib=%M" potrace -b dxf -o "$work/potrace.dxf" "$work/a0_scan.pbm"
