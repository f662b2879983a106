#!/usr/bin/env bash
# The colour layers' bench. Sheets of known primitives in black, red and blue
# ink crossing one another (bench/layers/colour_sheets, three seeds), traced
# with --layers colour clean (the exact rule) and as a JPEG-compressed scan on
# yellowed paper (the local rule); colour_measure.py measures each against its
# truth (targets: >= 99 % of the traced length on its ink's layer, no stroke
# moved by a crossing, no ezdxf audit error). LibreCAD prints one file. Then
# time and peak memory on the colour A0 sheet (bench/make_a0_colour, 300 dpi)
# against the runs: targets <= 3 x the runs' time, peak <= runs + 96 MiB.
# Usage: bench/layers/run_colour_bench.sh BUILD_DIR [WORK_DIR]
set -uo pipefail
export QT_QPA_PLATFORM=offscreen
build=${1:?build dir}
work=${2:-/tmp/rastline-colour-bench}
here=$(cd "$(dirname "$0")" && pwd)
program="$build/app/rastline2"
mkdir -p "$work"
trap 'rm -f "$work"/*.png "$work"/*.dxf "$work"/*.time "$work"/*.txt; rm -rf "$work"/pdf' EXIT
status=0

for seed in 32 7 11; do
  "$build/bench/colour_sheets" "$work" "$seed" >/dev/null || exit 1
  "$program" convert --trace centerline --layers colour -q -o "$work/clean.dxf" "$work/clean.png" || exit 1
  "$program" convert --trace centerline --layers colour --white local -q -o "$work/scan.dxf" "$work/scan.png" ||
    exit 1
  for sheet in clean scan; do
    printf 'seed %-3s %-5s ' "$seed" "$sheet"
    /usr/bin/python3 "$here/colour_measure.py" "$work/$sheet.dxf" "$work/truth.txt" 1300 || status=1
  done
done
if XDG_RUNTIME_DIR="$work" timeout 120 librecad dxf2pdf -a -t "$work/pdf" "$work/scan.dxf" >/dev/null 2>&1 &&
  [ -s "$work/pdf/scan.pdf" ]; then
  echo "LibreCAD printed the scan's layers"
else
  echo "LibreCAD did not print the file: MISS"
  status=1
fi

# Seconds and peak KiB into $work/NAME.time.
measure() {
  local name=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/$name.time" "$@" >/dev/null
}
"$build/bench/make_a0_colour" "$work" 300 >/dev/null
sheet="$work/a0_colour_300.png"
measure runs "$program" convert "$sheet" -o "$work/runs.dxf" -q --trace runs
measure trace "$program" convert "$sheet" -o "$work/trace.dxf" -q --trace centerline
measure colour "$program" convert "$sheet" -o "$work/colour.dxf" -q --trace centerline --layers colour
echo "A0 colour 300 dpi   time     peak memory"
for name in runs trace colour; do
  read -r seconds kib < <(tail -n 1 "$work/$name.time")
  printf '%-16s %7.2f s %9.1f MiB\n' "$name" "$seconds" "$(awk "BEGIN{print $kib/1024}")"
done
read -r runsS runsK < <(tail -n 1 "$work/runs.time")
read -r colourS colourK < <(tail -n 1 "$work/colour.time")
awk -v rs="$runsS" -v cs="$colourS" -v rk="$runsK" -v ck="$colourK" '
  function verdict(ok) { return ok ? "pass" : "MISS" }
  BEGIN {
    printf "colour time / runs time     %6.2f   (target <= 3)      %s\n", cs / rs, verdict(cs <= 3 * rs)
    printf "colour peak - runs peak     %6.1f MiB (target <= 96) %s\n", (ck - rk) / 1024, verdict(ck - rk <= 96 * 1024)
    exit !(cs <= 3 * rs && ck - rk <= 96 * 1024)
  }' || status=1
exit $status
