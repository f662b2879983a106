#!/usr/bin/env bash
# The centre-line tracer's time, peak memory and DXF size on the synthetic
# A0 400 dpi G4 sheet, beside the runs conversion and potrace on the same
# sheet, the trace on one core and on every core this process may run on
# (its affinity; the trace's threads follow it). Targets: trace time <= 3 x
# runs, >= 3 x faster than potrace (the bar: 2 x), peak <= runs + 96 MiB on
# either count of cores, DXF <= 1/10 of the runs file.
# Usage: bench/trace/run_trace_speed.sh BUILD_DIR [WORK_DIR]
# Needs rastline2 and bench/make_a0_scan built, potrace and taskset. The sheet and
# the DXF files (about 1.5 GB together) are deleted at the end.
set -euo pipefail
export QT_QPA_PLATFORM=offscreen
build=${1:?build dir}
work=${2:-/tmp/rastline-trace-speed}
program="$build/app/rastline2"
command -v potrace >/dev/null || { echo "potrace missing: apt-get install potrace"; exit 1; }
mkdir -p "$work"
trap 'rm -f "$work"/a0_scan.tif "$work"/a0_scan.pbm "$work"/*.dxf "$work"/*.time' EXIT

"$build/bench/make_a0_scan" "$work"

# Seconds and peak KiB into $work/NAME.time; the DXF as $work/NAME.dxf.
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/$name.time" "$@" >/dev/null
}

traceOption=()
# Read whole first: grep -q leaving a pipe early fails it under pipefail.
if grep -q -- '--trace' <<<"$("$program" convert --help 2>&1)"; then
  traceOption=(--trace runs)
fi
measure runs "$program" convert "$work/a0_scan.tif" -o "$work/runs.dxf" -q "${traceOption[@]}"
measure potrace potrace -b dxf -o "$work/potrace.dxf" "$work/a0_scan.pbm"
if [ ${#traceOption[@]} -gt 0 ]; then
  measure centerline "$program" convert "$work/a0_scan.tif" -o "$work/centerline.dxf" -q --trace centerline
  firstCpu=$(python3 -c "import os; print(min(os.sched_getaffinity(0)))")
  measure centerline1 taskset -c "$firstCpu" "$program" convert "$work/a0_scan.tif" -o "$work/centerline1.dxf" \
    -q --trace centerline
  cmp -s "$work/centerline.dxf" "$work/centerline1.dxf" || echo "MISS: the trace on one core wrote other bytes"
fi

row() {
  local name=$1
  [ -f "$work/$name.time" ] || { printf '%-11s  (not run: rastline2 has no --trace yet)\n' "$name"; return; }
  read -r seconds kib < <(tail -n 1 "$work/$name.time")
  printf '%-11s %8.2f s %9.1f MiB %12d bytes\n' "$name" "$seconds" "$(awk "BEGIN{print $kib/1024}")" \
    "$(stat -c %s "$work/$name.dxf")"
}
echo "cores=$(nproc)  time     peak memory     DXF size"
row runs
row centerline
row centerline1
row potrace

[ -f "$work/centerline.time" ] || exit 0
read -r runsS runsK < <(tail -n 1 "$work/runs.time")
read -r traceS traceK < <(tail -n 1 "$work/centerline.time")
read -r oneS oneK < <(tail -n 1 "$work/centerline1.time")
[ "$oneK" -gt "$traceK" ] && traceK=$oneK
read -r potraceS _ < <(tail -n 1 "$work/potrace.time")
runsB=$(stat -c %s "$work/runs.dxf")
traceB=$(stat -c %s "$work/centerline.dxf")
awk -v rs="$runsS" -v ts="$traceS" -v os="$oneS" -v ps="$potraceS" -v rk="$runsK" -v tk="$traceK" -v rb="$runsB" -v tb="$traceB" '
  function verdict(ok) { return ok ? "pass" : "MISS" }
  BEGIN {
    if (ts < 0.01) ts = 0.01  # /usr/bin/time counts in hundredths
    printf "trace time / runs time        %7.2f   (target <= 3)      %s\n", ts / rs, verdict(ts <= 3 * rs)
    printf "trace on one core / on every  %7.2f\n", os / ts
    printf "potrace time / trace time     %7.2f   (target >= 3)      %s%s\n", ps / ts, verdict(ps >= 3 * ts),
      (ps < 3 * ts && ps >= 2 * ts ? " (above the bar of 2)" : "")
    printf "trace peak - runs peak        %7.1f MiB (target <= 96, either count of cores) %s\n", (tk - rk) / 1024, verdict(tk - rk <= 96 * 1024)
    printf "trace DXF / runs DXF          %7.4f   (target <= 0.1)    %s\n", tb / rb, verdict(10 * tb <= rb)
  }'
