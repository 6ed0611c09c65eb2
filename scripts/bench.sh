#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the benchmarks and runs them in paired rounds: the table of the
# plug-in's operations against bare positioned writes to the same held
# descriptors, the simulated board's writes against a minimal FUSE file
# system, the edges it keeps up with by board size and what a trace costs it
# (BENCH_BOARD=0 leaves it out; it needs FUSE, see docs/simulated-board.md),
# whether the page of `ledsim run --web` keeps up and what --web costs (in
# headless Chromium, scripts/deps/web.txt; skipped without it), then the cost table
# of LED writes on the real kernel in a qemu guest.
#   BENCH_ROUNDS         rounds (default 100)
#   BENCH_BATCH_US       microseconds each variant's batch lasts (default 10000);
#                        0 runs every batch once
#   BENCH_KERNEL_ROUNDS  rounds in the guest (default 40; 0 leaves the guest out)
#   BENCH_KERNEL_BATCH_US  the same for the guest (default 50000)
#   BENCH_BOARD          0 leaves the simulated board's benchmark out (default 1)
#   BENCH_ADVANCE_ROUNDS  rounds of the traced and untraced advance (default 20)
#   BENCH_RECORD_ROUNDS  rounds of the advance with and without --record, by
#                        board size (default 21)
#   BENCH_RECORD_MS      milliseconds each of those advances (default 20000)
#   BENCH_WEB            0 leaves the web page's benchmark out (default 1)
#   BENCH_WEB_ROUNDS     rounds of the run with and without --web (default 15)
#   BENCH_WEB_SECONDS    seconds each of those runs, and each board blinks for
#                        the page (default 5)
#   BENCH_BUILD_DIR      build directory (default build-bench)
# The rounds of the run are kept in BUILD_DIR/bench-rounds.csv;
# `BUILD_DIR/bench/led_bench --table=FILE` prints the table of such a file.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${BENCH_ROUNDS:-100}
batch_us=${BENCH_BATCH_US:-10000}
kernel_rounds=${BENCH_KERNEL_ROUNDS:-40}
kernel_batch_us=${BENCH_KERNEL_BATCH_US:-50000}
build=${BENCH_BUILD_DIR:-build-bench}
board=${BENCH_BOARD:-1}
advance_rounds=${BENCH_ADVANCE_ROUNDS:-20}
record_rounds=${BENCH_RECORD_ROUNDS:-21}
record_ms=${BENCH_RECORD_MS:-20000}
web=${BENCH_WEB:-1}
web_rounds=${BENCH_WEB_ROUNDS:-15}
web_seconds=${BENCH_WEB_SECONDS:-5}
tools=OFF
[ "$board" -eq 0 ] || tools=ON

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLED_WERROR=ON \
    -DLED_BUILD_BENCH=ON -DBUILD_TESTING=OFF -DLED_BUILD_TOOLS="$tools" >&2
cmake --build "$build" --target led_bench kernel_cost_guest >&2

"$build/bench/led_bench" --rounds="$rounds" --batch-us="$batch_us" --raw="$build/bench-rounds.csv"

if [ "$board" -ne 0 ]; then
    cmake --build "$build" --target board_bench >&2
    echo
    "$build/bench/board_bench" --ledsim="$build/tools/ledsim/ledsim" --rounds="$rounds" \
        --batch-us="$batch_us" --advance-rounds="$advance_rounds" \
        --record-rounds="$record_rounds" --record-ms="$record_ms"
    if [ "$web" -ne 0 ]; then
        echo
        status=0
        /usr/bin/python3 bench/web_bench.py "$build/tools/ledsim/ledsim" "$PWD" \
            --rounds="$web_rounds" --seconds="$web_seconds" || status=$?
        [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || exit "$status"
    fi
fi

[ "$kernel_rounds" -gt 0 ] || exit 0
echo
settings=$(mktemp)
console=$(mktemp)
trap 'rm -f "$settings" "$console"' EXIT
echo "$kernel_rounds $kernel_batch_us" >"$settings"
# Each round of the guest takes about seven batches.
export LED_QEMU_TIME_LIMIT=${LED_QEMU_TIME_LIMIT:-$((120 + kernel_rounds * kernel_batch_us * 7 / 1000000))}
status=0
tests/kernel/run_in_qemu.sh "$build/bench/qemu" "$build/bench/kernel_cost_guest=/guest/entry" \
    "$settings=/guest/settings" >"$console" 2>&1 || status=$?
if [ "$status" -eq 77 ]; then
    grep SKIP "$console"
    exit 0
elif [ "$status" -ne 0 ]; then
    cat "$console" >&2
    exit 1
fi
echo "In a qemu guest (emulated: ratios only), $kernel_rounds rounds:"
echo
sed -n '/^| benchmark/,/^$/p' "$console"
