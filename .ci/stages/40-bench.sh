#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The benchmarks build and every one runs, once and briefly; the times are
# printed, never judged: a shared CI machine says nothing about speed.
set -euo pipefail
cd "$(dirname "$0")/../.."

BENCH_REPETITIONS=1 BENCH_MIN_TIME=0 scripts/bench.sh
