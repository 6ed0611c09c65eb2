#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Sets up a fresh Debian 12 machine (every list in scripts/deps: the build,
# the tools and all the tests, never a kernel image), builds the plug-in
# twice (plain, and with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)

# Tests on explicitly (CMakePresets.json), whatever build/ was configured
# with before.
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"
# The plug-in's own tests and the robustness suite once more under valgrind:
# leaks and memory errors fail.
ctest --test-dir build -T memcheck -L 'unit|robustness' --output-on-failure --no-tests=error --timeout 600 -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
# Tests that boot a kernel or build packages gain nothing from a sanitizer.
ctest --preset asan -j "$jobs"
