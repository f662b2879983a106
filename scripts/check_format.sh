#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format (Debian
# 12's, version 14, with the project's .clang-format) makes of it. Tables that
# must keep their shape are marked off in the source with
# "// clang-format off" and "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
git ls-files -z '*.h' '*.cpp' | xargs -0 "$format" --dry-run --Werror
