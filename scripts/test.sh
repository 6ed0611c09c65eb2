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

# Tests on explicitly: scripts/demo.sh configures build/ without them.
cmake -S . -B build -G Ninja -DLED_WERROR=ON -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error --timeout 600 -j "$jobs"
# The plug-in's own tests and the robustness suite once more under valgrind:
# leaks and memory errors fail.
ctest --test-dir build -T memcheck -L 'unit|robustness' --output-on-failure --no-tests=error --timeout 600 -j "$jobs"

cmake -S . -B build-asan -G Ninja -DLED_WERROR=ON -DLED_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j "$jobs"
# Tests that boot a kernel or build packages gain nothing from a sanitizer.
ctest --test-dir build-asan --output-on-failure --no-tests=error --timeout 600 -j "$jobs" -LE 'kernel|packaging|budget|bench'
