#!/usr/bin/env bash
# The centre-line trace on the pathological sheets of trace_pathology, each
# beside the runs over the same rows: time, peak memory, entities and the
# longest wait for a checkpoint, then the trace's bound checked per sheet
# (peak <= runs + 96 MiB; a checkpoint at least every 0.2 s).
# Usage: bench/run_trace_pathology.sh BUILD_DIR [DIVISOR]
set -euo pipefail
build=${1:?build dir}
divisor=${2:-1}
program="$build/bench/trace_pathology"
for sheet in noise dither checkerboard spiral; do
  runs=$("$program" "$sheet" runs "$divisor")
  trace=$("$program" "$sheet" centerline "$divisor")
  echo "$runs"
  echo "$trace"
  runsMiB=$(sed -E 's/.* ([0-9.]+) MiB.*/\1/' <<<"$runs")
  traceMiB=$(sed -E 's/.* ([0-9.]+) MiB.*/\1/' <<<"$trace")
  gap=$(sed -E 's/.*longest gap ([0-9.]+) s.*/\1/' <<<"$trace")
  awk -v r="$runsMiB" -v t="$traceMiB" -v g="$gap" 'BEGIN {
    printf "  trace peak - runs peak %7.1f MiB (<= 96: %s), longest gap %.3f s (<= 0.2: %s)\n",
      t - r, t - r <= 96 ? "pass" : "MISS", g, g <= 0.2 ? "pass" : "MISS"
  }'
done
