#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The benchmarks build and every variant runs, once and briefly, on the
# host and in the qemu guest; the times are printed, never judged: a shared
# CI machine says nothing about speed.
set -euo pipefail
cd "$(dirname "$0")/../.."

BENCH_ROUNDS=1 BENCH_BATCH_US=0 BENCH_ADVANCE_ROUNDS=1 BENCH_RECORD_ROUNDS=1 BENCH_RECORD_MS=1000 \
    BENCH_WEB_ROUNDS=1 BENCH_WEB_SECONDS=1 BENCH_KERNEL_ROUNDS=1 BENCH_KERNEL_BATCH_US=0 scripts/bench.sh
