#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Half a minute of fuzzing ledsim's readers of traces and recordings on
# every submission.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/fuzz.sh 30 1 timeline_fuzzer
