#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The library's defined dynamic symbols must be exactly the version
# script's global list.
set -eu
library=$1
map=$2
expected=$(sed -n '/global:/,/local:/p' "$map" | grep -v ':' | tr -d ' \t;' | sed '/^$/d' | sort)
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | sort)
if [ "$expected" != "$actual" ]; then
    echo "exported symbols differ from $map:"
    printf '%s\n' "$expected" >/tmp/expected.$$
    printf '%s\n' "$actual" | diff -u /tmp/expected.$$ - || true
    rm -f /tmp/expected.$$
    exit 1
fi
echo "exported: $(echo $actual)"
