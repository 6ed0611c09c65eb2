#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Twenty seconds of fuzzing ledsim's reader of control requests on every
# submission: the reader is small, its corpus covers it in less.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/fuzz.sh 20 1 control_fuzzer
