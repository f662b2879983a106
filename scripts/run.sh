#!/usr/bin/env bash
# Installs what is missing, builds Rastline2 and starts it, with the arguments
# given (none: the windows; "convert ...": the command line).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release --target rastline2
exec build-release/app/rastline2 "$@"
