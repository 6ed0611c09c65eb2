#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds a fuzzer with clang in build-fuzz/ and runs it.
#   scripts/fuzz.sh [SECONDS [WORKERS [FUZZER]]]   (default 60 seconds, 1 worker)
# FUZZER: led_fuzzer (the plug-in, the default), ledhost_fuzzer (the host
# tool's command parser), model_fuzzer (ledsim's model of the LED class and
# its board files), timeline_fuzzer (ledsim's readers of traces and
# recordings, and its diff) or control_fuzzer (ledsim's reader of control
# requests).
# Workers share the fuzzer's work directory (build-fuzz/ for led_fuzzer,
# build-fuzz/ledhost/, build-fuzz/model/, build-fuzz/timeline/ and
# build-fuzz/control/ for the others): new inputs go to its corpus/ (the
# seeds in fuzz/ stay as they are), logs to its fuzz-N.log. A failing input is written to its artifacts/ and the
# script fails; to replay it: build-fuzz/fuzz/FUZZER FILE
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-60}
workers=${2:-1}
fuzzer=${3:-led_fuzzer}
case "$fuzzer" in
led_fuzzer) seeds=fuzz/corpus work=build-fuzz ;;
ledhost_fuzzer) seeds=fuzz/ledhost_corpus work=build-fuzz/ledhost ;;
model_fuzzer) seeds=fuzz/model_corpus work=build-fuzz/model ;;
timeline_fuzzer) seeds=fuzz/timeline_corpus work=build-fuzz/timeline ;;
control_fuzzer) seeds=fuzz/control_corpus work=build-fuzz/control ;;
*)
    echo "fuzz.sh: unknown fuzzer $fuzzer; give led_fuzzer, ledhost_fuzzer, model_fuzzer," \
        "timeline_fuzzer or control_fuzzer" >&2
    exit 2
    ;;
esac

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLED_WERROR=ON -DLED_BUILD_FUZZ=ON \
    -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target "$fuzzer"

mkdir -p "$work"
cd "$work"
mkdir -p corpus artifacts
rm -f fuzz-*.log
status=0
"$root/build-fuzz/fuzz/$fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=artifacts/ -jobs="$workers" -workers="$workers" corpus "$root/$seeds" ||
    status=$?

tail -n 3 fuzz-*.log
# Each worker's last status line starts with its count of executions.
executions=$(for log in fuzz-*.log; do { grep -oE '^#[0-9]+' "$log" || true; } | tail -n 1; done |
    tr -d '#' | awk '{sum += $1} END {print sum + 0}')
echo "fuzzed $fuzzer: $executions executions, corpus $(find corpus "$root/$seeds" -type f | wc -l)" \
    "inputs, $(find artifacts -type f | wc -l) failing inputs in $work/artifacts"
exit "$status"
