#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the fuzzer with clang in build-fuzz/ and fuzzes the plug-in.
#   scripts/fuzz.sh [SECONDS [WORKERS]]     (default 60 seconds, 1 worker)
# Workers share build-fuzz/corpus, where new inputs go (the seeds in
# fuzz/corpus stay as they are), and log to build-fuzz/fuzz-N.log. A failing
# input is written to build-fuzz/artifacts/ and the script fails; to replay
# it: build-fuzz/fuzz/led_fuzzer FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
workers=${2:-1}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLED_WERROR=ON -DLED_BUILD_FUZZ=ON \
    -DBUILD_TESTING=OFF -DLED_BUILD_TOOLS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target led_fuzzer

cd build-fuzz
mkdir -p corpus artifacts
rm -f fuzz-*.log
status=0
fuzz/led_fuzzer -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=artifacts/ -jobs="$workers" -workers="$workers" corpus ../fuzz/corpus ||
    status=$?

tail -n 3 fuzz-*.log
# Each worker's last status line starts with its count of executions.
executions=$(for log in fuzz-*.log; do { grep -oE '^#[0-9]+' "$log" || true; } | tail -n 1; done |
    tr -d '#' | awk '{sum += $1} END {print sum + 0}')
echo "fuzzed: $executions executions, corpus $(find corpus ../fuzz/corpus -type f | wc -l) inputs," \
    "$(find artifacts -type f | wc -l) failing inputs in build-fuzz/artifacts"
exit "$status"
