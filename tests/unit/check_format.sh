#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Every C and C++ source of the project is formatted with its .clang-format.
set -eu
cd "$1"
git ls-files -- '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
