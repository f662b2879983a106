#!/usr/bin/env bash
# Installs what is missing, checks the include layers and the formatting,
# builds Rastline2 and runs every test, headless: once as built for use (and
# its Debian package checked), once under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
export QT_QPA_PLATFORM=offscreen
# Before OpenMP's limit below, which nproc would report as the cores.
jobs=$(nproc)
# Tests run side by side: Tesseract's OpenMP threads would each spin for a
# core of their own and slow every test on the machine to a crawl.
export OMP_THREAD_LIMIT=1

# No header may include one of a module above its own, and every C++ file
# stays as clang-format writes it.
python3 scripts/check_layers.py
scripts/check_format.sh

# The benchmarks built too, so that they keep compiling.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRASTLINE_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
# The Debian package of that build, checked and run from a scratch root.
scripts/check_package.sh build
# The README's first command, as a user runs it (the version needs no display).
scripts/run.sh --version

# The sanitizer build finds faults and is not measured: -O1 with line tables
# only compiles in about half the time and keeps every stack trace's lines.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRASTLINE_SANITIZE=ON -DRASTLINE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
