#!/usr/bin/env bash
# The batch benchmark: 20 copies of the A0 400 dpi G4 sheet (make_a0_scan)
# converted by the command line with --jobs 1 and --jobs 2, potrace -b dxf
# over the same sheets in a shell loop, and the peak memory of one job. Every
# run's DXF files (about 7 GB for ours, 1.8 GB for potrace) are deleted after it.
# Usage: bench/batch_bench.sh BUILD_DIR [WORK_DIR] [SHEETS]
set -euo pipefail
build=${1:?build dir}
work=${2:-/tmp/rastline-batch-bench}
sheets=${3:-20}
program=$build/app/rastline2
command -v potrace >/dev/null || { echo "potrace missing: apt-get install potrace"; exit 1; }
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY  # the command line needs no display

mkdir -p "$work/scans" "$work/pbm"
[ -f "$work/a0_scan.tif" ] || "$build/bench/make_a0_scan" "$work"
for i in $(seq -w 1 "$sheets"); do
  cp -f "$work/a0_scan.tif" "$work/scans/sheet$i.tif"
  ln -f "$work/a0_scan.pbm" "$work/pbm/sheet$i.pbm"  # potrace reads PBM; same pixels
done
echo "sheets=$sheets cores=$(nproc) tif_bytes=$(stat -c %s "$work/a0_scan.tif")"

# Seconds and peak resident KiB of a command, with its output folder emptied after.
measure() {
  local name=$1 out=$2
  shift 2
  rm -rf "$out" && mkdir -p "$out"
  sync
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@"
  local bytes
  bytes=$(du -sb "$out" | cut -f1)
  read -r seconds kib < "$work/time.txt"
  echo "$name seconds=$seconds peak_kib=$kib dxf_bytes=$bytes"
  rm -rf "$out"
  eval "${name}_s=$seconds"
}

measure one_sheet "$work/out" "$program" convert --quiet --jobs 1 --output-dir "$work/out" "$work/scans/sheet01.tif"
measure jobs1 "$work/out" "$program" convert --quiet --jobs 1 --output-dir "$work/out" "$work"/scans/*.tif
measure jobs2 "$work/out" "$program" convert --quiet --jobs 2 --output-dir "$work/out" "$work"/scans/*.tif
measure potrace "$work/potrace" bash -c '
  for f in "$1"/pbm/*.pbm; do potrace -b dxf -o "$1/potrace/$(basename "$f" .pbm).dxf" "$f"; done' _ "$work"

echo "speedup_jobs2_over_jobs1=$(echo "$jobs1_s / $jobs2_s" | bc -l | cut -c1-5) (target >= 1.6 on 2 cores)"
echo "potrace_over_jobs2=$(echo "$potrace_s / $jobs2_s" | bc -l | cut -c1-5) (target >= 10)"
