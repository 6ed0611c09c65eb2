#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The first look at the project on a fresh Debian 12 machine: installs what
# the build and the tools need (scripts/deps/demo.txt) and nothing of the
# tests, builds the tools in build/, and plays the example sequence
# through the host tool on the simulated demonstration board, showing the
# panel after each step, then every write the board received. On a terminal
# the board is drawn live above the host tool's output, and each step is
# held a moment.
#   scripts/demo.sh [--web]
# --web also shows the board's panel in a browser: open the address it
# prints (127.0.0.1, with the run's token) within the first seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

web=()
if [ "${1:-}" = --web ]; then
    web=(--web)
    shift
fi
[ $# -eq 0 ] || { echo "usage: scripts/demo.sh [--web]" >&2; exit 2; }

scripts/install-deps.sh demo
# A tree configured before (a developer's, with its tests) keeps what it was
# configured with, and finds what was just installed; a new one is what the
# README's build makes, its tests left out until their packages are there.
if [ -f build/CMakeCache.txt ]; then
    cmake -S . -B build
else
    cmake -S . -B build -G Ninja
fi
cmake --build build -j "$(nproc)" --target ledhost ledsim

trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
sequence=examples/demo.led
view=()
[ -t 1 ] && view=(--view)
if [ -t 1 ] || [ ${#web[@]} -gt 0 ]; then
    paced=$(mktemp)
    trap 'rm -f "$trace" "$paced"' EXIT
    # With --web, time to open the page first.
    { [ ${#web[@]} -eq 0 ] || echo "wait 8000"; sed '/^panel$/a wait 1500' "$sequence"; } >"$paced"
    sequence=$paced
fi
play=(build/tools/ledsim/ledsim run "${view[@]}" "${web[@]}" --trace "$trace" boards/demo.ini --
      build/tools/ledhost/ledhost --script "$sequence")
shown=${play[*]/$trace/TRACE}
echo
echo "\$ ${shown/$sequence/examples/demo.led}"
[ ${#view[@]} -eq 0 ] && [ ${#web[@]} -eq 0 ] || echo "(each panel held 1.5 s to watch the board)"
[ ${#web[@]} -eq 0 ] || echo "(open the address below in a browser: the board starts in 8 s)"
"${play[@]}"
echo
echo "The board's trace (seconds; a write and its result, or what an LED shows from then on):"
cat "$trace"
