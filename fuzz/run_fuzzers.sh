#!/bin/sh
# Runs every fuzzer for a bounded time on a scratch copy of its seed corpus
# (the committed corpus never grows) and prints a summary.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# Crash, leak and timeout inputs are kept in $RL_FUZZ_OUT (default
# /tmp/rl_fuzz_out/<target>/).
set -u
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [TARGET...]" >&2
  exit 2
fi
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
out=${RL_FUZZ_OUT:-/tmp/rl_fuzz_out}
targets=${*:-settings_roundtrip number_text point_record image_load}

summary=""
status=0
for t in $targets; do
  exe="$build/fuzz/${t}_fuzz"
  if [ ! -x "$exe" ]; then
    echo "missing $exe (build the 'fuzzers' target)" >&2
    exit 2
  fi
  work="$out/$t"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp "$here/corpus/$t/"* "$work/corpus/" 2>/dev/null
  echo "== $t: ${seconds}s"
  # One forked worker that goes on after a finding, so that one slow input
  # does not end the whole run.
  QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$exe" "$work/corpus" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/" >"$work/log.txt" 2>&1
  rc=$?
  last=$(grep -E '^#[0-9]+: cov:' "$work/log.txt" | tail -1)
  runs=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
  cov=$(echo "$last" | grep -o 'cov: [0-9]*')
  found=$(ls "$work/artifacts" | wc -l)
  [ "$found" -gt 0 ] && rc=1
  line="$t: ${runs:-?} runs, ${cov:-cov: ?}, $found finding(s)"
  [ "$found" -gt 0 ] && line="$line in $work/artifacts"
  [ "$rc" -ne 0 ] && status=1
  echo "$line"
  summary="$summary$line
"
done
echo
echo "Summary"
printf '%s' "$summary"
exit $status
