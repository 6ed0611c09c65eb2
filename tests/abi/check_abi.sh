#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# A host links against the entry points and copies `leds` into itself (a
# copy relocation), so any change of an exported function, of `leds` or of
# struct led breaks hosts built before it. Compares the ABI of the library
# as built with the baseline in the tree, and fails on any difference.
#   check_abi.sh LIBRARY HEADERS_DIR BASELINE            compare
#   check_abi.sh LIBRARY HEADERS_DIR BASELINE --update   write the baseline
set -euo pipefail
library=$1
headers=$2
baseline=$3
mode=${4:-compare}

sections=$(readelf -S "$library")
if ! grep -q '\.debug_info' <<<"$sections"; then
    echo "$library has no debug information, so no types to compare:" \
        "build with CMAKE_BUILD_TYPE RelWithDebInfo or Debug"
    exit 77
fi

current=$(mktemp)
trap 'rm -f "$current"' EXIT
# The exported interface alone, its public types, no paths or architecture:
# the same library gives the same file wherever it was built.
abidw --exported-interfaces-only --drop-private-types --headers-dir "$headers" \
    --drop-undefined-syms --no-architecture --no-corpus-path --no-comp-dir-path --no-show-locs \
    --no-elf-needed --type-id-style hash "$library" |
    sed "s| path='[^']*/| path='|" >"$current"

if [ "$mode" = --update ]; then
    cp "$current" "$baseline"
    echo "wrote $baseline"
    exit 0
fi
if [ ! -e "$baseline" ]; then
    echo "no baseline $baseline: see docs/packaging.md for writing one with --update"
    exit 1
fi
if report=$(abidiff "$baseline" "$current"); then
    echo "ABI of $(basename "$library") equals $baseline"
    exit 0
fi
echo "ABI of $library differs from $baseline:"
echo "$report"
exit 1
