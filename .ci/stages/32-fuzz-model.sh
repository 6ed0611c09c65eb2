#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A minute of fuzzing ledsim's model of the LED class on every submission.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/fuzz.sh 60 1 model_fuzzer
