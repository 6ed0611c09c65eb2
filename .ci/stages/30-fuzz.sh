#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A minute of fuzzing on every submission, from the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/fuzz.sh 60 "$(( $(nproc) > 1 ? 2 : 1 ))"
