#!/usr/bin/env bash
# scripts/run.sh's configure, run in a scratch folder, must need nothing that
# only the tests and benchmarks use (scripts/install-deps.sh --test): GoogleTest,
# libpng and Qt Test stay unlooked-for, and the program is still a target.
set -euo pipefail
source=$1
scratch=$(mktemp -d /tmp/rastline2-alone.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

configure=$(grep -E '^cmake -S \. -B build-release ' "$source/scripts/run.sh")
[ -n "$configure" ] || { echo "no configure line in scripts/run.sh"; exit 1; }
read -ra words <<<"${configure/ -B build-release / -B $scratch }"
(cd "$source" && "${words[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
  >"$scratch/configure.log" 2>&1) || { cat "$scratch/configure.log"; exit 1; }

if grep -E '^(Qt6Test_DIR|GTest_DIR|PNG_LIBRARY)[^=]*=[^-]' "$scratch/CMakeCache.txt"; then
  echo "the program's configure looked for a test package"
  exit 1
fi
# Read whole first: grep -q leaving a pipe early fails it under pipefail.
targets=$(cmake --build "$scratch" --target help)
grep -qx '[^ ]*rastline2: phony' <<<"$targets" || { echo "no rastline2 target"; exit 1; }
if grep -E '_tests?: phony' <<<"$targets"; then
  echo "tests configured"
  exit 1
fi
echo "the program configures alone"
