#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The library's defined dynamic symbols must be exactly the host's ABI: the
# eight entry points and the table. The list is written here, not read from
# the version script, so that an export added there fails too.
set -euo pipefail
library=$1
expected="leds
plugin_exit
plugin_get_global_brightness
plugin_init
plugin_set_action
plugin_set_global_brightness
plugin_set_green_powerled_control
plugin_set_networkled_mode
plugin_set_trigger"

actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | LC_ALL=C sort)
if [ "$expected" != "$actual" ]; then
    echo "exported symbols of $library differ from the host's ABI:"
    expected_file=$(mktemp)
    trap 'rm -f "$expected_file"' EXIT
    printf '%s\n' "$expected" >"$expected_file"
    printf '%s\n' "$actual" | diff -u --label expected --label actual "$expected_file" - || true
    exit 1
fi
echo "exported: $(paste -sd " " <<<"$actual")"
