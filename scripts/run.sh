#!/usr/bin/env bash
# Installs what is missing, builds Rastline2 and starts it, with the arguments
# given (none: the windows; "convert ...": the command line).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The program alone: neither the tests nor the benchmarks.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DRASTLINE_BENCH=OFF
cmake --build build-release --target rastline2
exec build-release/app/rastline2 "$@"
