#!/usr/bin/env bash
# The tracer on sheets of real drawings: librecad_sheets.py composes them
# from LibreCAD's parts library (Debian's librecad-data, read with
# python3-ezdxf), real_bench renders, reads, traces and measures them.
# Usage: bench/trace/run_real_bench.sh BUILD_DIR [--clean | --perfect | --misses DIR]
set -euo pipefail
build=${1:?build dir}
shift
here=$(dirname "$0")
sheets=$(mktemp --suffix=.sheets)
trap 'rm -f "$sheets"' EXIT
/usr/bin/python3 "$here/librecad_sheets.py" "$sheets"
"$build/bench/real_bench" "$sheets" "$@"
