#!/usr/bin/env bash
# Pen layers and linetypes on sheets of known primitives, clean and as gray
# scans: makes the sheets (linetype_sheets), converts each with
# --trace centerline --layers pen and measures the files against the truth
# (linetype_measure.py). Exit status 0 when every target is met.
#
#   bench/layers/run_linetype_bench.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build=${1:?usage: run_linetype_bench.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
here=$(dirname "$0")
mkdir -p "$work/sheets"
"$build/bench/linetype_sheets" "$work/sheets"
exec /usr/bin/python3 "$here/linetype_measure.py" "$work/sheets" "$build/app/rastline2" "$work/out"
