#!/usr/bin/env bash
# The speed table of the runs and the centre-line modes, remade on any machine:
# per sheet the decode alone, a write of a file of the runs DXF's size with
# fsync, the runs conversion, the centre-line trace on 1, 4, 8 and every core
# this process may run on (taskset: its affinity), and potrace -b dxf; then
# the ratios against their targets. Sheets: the A0 400 dpi G4 plan
# (make_a0_plan), the A0 400 dpi G4 scan (make_a0_scan) and the colour A0 PNG
# at 300 dpi (make_a0_colour; runs and decode only). Every figure is the
# median of RUNS runs, all measures of a sheet taken in turn within each run,
# so that a busy machine slows them alike. Seconds are wall time of the
# command line as a user starts it (rastline2 convert -q), the decode as
# conversion_bench times it.
# With BATCH=N (e.g. 30) also a batch of N copies of the plan, each mode with
# --jobs = cores, once.
# Usage: bench/run_speed_table.sh BUILD_DIR [WORK_DIR] [RUNS]
# Needs rastline2, conversion_bench, make_a0_plan, make_a0_scan and
# make_a0_colour built, taskset and python3 (the CPUs of the affinity);
# potrace for its column. The DXF files are deleted.
set -euo pipefail
build=${1:?build dir}
work=${2:-/tmp/rastline-speed-table}
runs=${3:-5}
program=$build/app/rastline2
unset DISPLAY WAYLAND_DISPLAY  # the command line needs no display
export QT_QPA_PLATFORM=offscreen  # conversion_bench does
mkdir -p "$work/times"
rm -f "$work"/times/*
trap 'rm -rf "$work/out" "$work"/*.dxf "$work/same-size.bin"' EXIT

[ -f "$work/a0_plan.tif" ] || "$build/bench/make_a0_plan" "$work" >/dev/null
[ -f "$work/a0_scan.tif" ] || "$build/bench/make_a0_scan" "$work" >/dev/null
[ -f "$work/a0_colour_300.png" ] || "$build/bench/make_a0_colour" "$work" 300 ppm >/dev/null
havePotrace=$(command -v potrace >/dev/null && echo 1 || echo 0)

# The first k CPUs this process may run on, as taskset takes them.
cpus() { python3 -c "import os; print(','.join(map(str, sorted(os.sched_getaffinity(0))[:$1])))"; }
cores=$(nproc)
coreCounts=(1 4 8 "$cores")

# Seconds the command takes, appended to times/KEY.
timed() {
  local key=$1
  shift
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))e-6" >>"$work/times/$key"
}

measureSheet() {  # name image pbm-or-ppm traced
  local name=$1 image=$2 potraceInput=$3 traced=$4
  "$build/bench/conversion_bench" decode "$image" 2>/dev/null | sed -n 's/^decode_s=\([^ ]*\).*/\1/p' >>"$work/times/$name.decode"
  rm -f "$work/$name.dxf"
  sync
  timed "$name.runs" "$program" convert -q "$image" -o "$work/$name.dxf"
  local size
  size=$(stat -c %s "$work/$name.dxf")
  echo "$size" >"$work/times/$name.bytes"
  rm -f "$work/$name.dxf" "$work/same-size.bin"
  sync
  timed "$name.write" dd if=/dev/zero of="$work/same-size.bin" bs=1M count=$(((size + 1048575) / 1048576)) conv=fsync
  rm -f "$work/same-size.bin"
  [ "$traced" = 1 ] || return 0
  local k
  for k in "${coreCounts[@]}"; do
    [ "$k" -le "$cores" ] || continue
    rm -f "$work/$name.dxf"
    timed "$name.trace$k" taskset -c "$(cpus "$k")" "$program" convert -q --trace centerline "$image" -o "$work/$name.dxf"
  done
  rm -f "$work/$name.dxf"
  if [ "$havePotrace" = 1 ]; then
    timed "$name.potrace" potrace -b dxf -o "$work/potrace.dxf" "$potraceInput"
    rm -f "$work/potrace.dxf"
  fi
}

for ((r = 1; r <= runs; ++r)); do
  echo "run $r of $runs" >&2
  measureSheet plan "$work/a0_plan.tif" "$work/a0_plan.pbm" 1
  measureSheet scan "$work/a0_scan.tif" "$work/a0_scan.pbm" 1
  measureSheet colour "$work/a0_colour_300.png" "$work/a0_colour_300.ppm" 0
done

# Median of times/KEY, or - when not measured.
median() {
  [ -s "$work/times/$1" ] || { echo -; return; }
  sort -g "$work/times/$1" | awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "cores=$cores runs=$runs (medians, seconds)"
printf '%-7s %8s %8s %11s %8s %12s %8s %8s %8s %8s %8s\n' sheet decode runs write+fsync "DXF MB" "trace 1" 4 8 "$cores" potrace ""
for name in plan scan colour; do
  printf '%-7s %8s %8s %11s %8s' "$name" "$(median "$name.decode")" "$(median "$name.runs")" "$(median "$name.write")" \
    "$(awk "BEGIN { printf \"%.0f\", $(cat "$work/times/$name.bytes") / 1e6 }")"
  printf ' %12s %8s %8s %8s %8s\n' "$(median "$name.trace1")" "$(median "$name.trace4")" "$(median "$name.trace8")" \
    "$(median "$name.trace$cores")" "$(median "$name.potrace")"
done

# value target-relation bound label
verdict() {
  awk -v v="$1" -v rel="$2" -v bound="$3" -v label="$4" 'BEGIN {
    if (v == "-") { printf "%-44s      -   (target %s %s)\n", label, rel, bound; exit }
    ok = rel == "<=" ? v <= bound : v >= bound
    printf "%-44s %7.2f  (target %s %s)  %s\n", label, v, rel, bound, ok ? "pass" : "MISS"
  }'
}
ratio() {  # a / b, - when either is missing
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.4f", a / b }'
}
for name in plan scan; do
  limit=$(awk -v d="$(median "$name.decode")" -v w="$(median "$name.write")" 'BEGIN { print d + w }')
  verdict "$(ratio "$(median "$name.runs")" "$limit")" "<=" 2 "$name: runs / (decode + write with fsync)"
done
verdict "$(ratio "$(median colour.runs)" "$(median colour.decode)")" "<=" 1.1 "colour: runs / decode"
for name in plan scan; do
  one=$(median "$name.trace1")
  [ 4 -le "$cores" ] && verdict "$(ratio "$one" "$(median "$name.trace4")")" ">=" 1.8 "$name: trace on 1 core / on 4"
  [ 8 -le "$cores" ] && verdict "$(ratio "$one" "$(median "$name.trace8")")" ">=" 2.5 "$name: trace on 1 core / on 8"
  verdict "$(ratio "$(median "$name.trace$cores")" "$(median "$name.runs")")" "<=" 1.5 "$name: trace on every core / runs"
  verdict "$(ratio "$(median "$name.potrace")" "$(median "$name.trace$cores")")" ">=" 5 "$name: potrace / trace on every core"
done

[ "${BATCH:-0}" -gt 0 ] || exit 0
mkdir -p "$work/batch"
for i in $(seq -w 1 "$BATCH"); do ln -f "$work/a0_plan.tif" "$work/batch/sheet$i.tif"; done
for mode in runs centerline; do
  rm -rf "$work/out" && mkdir -p "$work/out"
  sync
  timed "batch.$mode" "$program" convert -q --jobs "$cores" --trace "$mode" --output-dir "$work/out" "$work"/batch/*.tif
  rm -rf "$work/out"
  echo "batch of $BATCH plans, $mode, --jobs $cores: $(median "batch.$mode") s"
done
