#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The first look at the project on a fresh Debian 12 machine: installs what is
# needed, builds into build/, and plays the example sequence through the host
# tool on the simulated demonstration board, showing the panel after each
# step, then every write the board received.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DLED_WERROR=ON
cmake --build build -j "$(nproc)" --target ledhost ledsim

trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
play=(build/tools/ledsim/ledsim run --trace "$trace" boards/demo.ini --
      build/tools/ledhost/ledhost --script examples/demo.led)
echo
echo "\$ ${play[*]/$trace/TRACE}"
"${play[@]}"
echo
echo "The board's trace (seconds; a write and its result, or what an LED shows from then on):"
cat "$trace"
