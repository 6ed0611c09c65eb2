#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The ABI check must catch what it guards. A copy of the plug-in's sources,
# built elsewhere, matches the baseline as it is; each change of the table
# below, made to the copy, must make the check fail and name what changed.
set -euo pipefail
source_dir=$1
baseline=$2
work=$3
check=$source_dir/tests/abi/check_abi.sh
copy=$work/source
build=$work/build
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# name | sed script | files of the copy | what the report must name
cases=(
    "unchanged||include/led_plugin.h|"
    "struct led gains a member|s/^    int blue_max_brightness;\$/&\n    int spare;/|include/led_plugin.h|struct led"
    "an entry point takes another type|s/plugin_set_global_brightness(unsigned int /plugin_set_global_brightness(long /|include/led_plugin.h src/brightness.cpp|plugin_set_global_brightness"
)

rm -rf "$work"
for entry in "${cases[@]}"; do
    IFS='|' read -r name script files expected <<<"$entry"
    rm -rf "$copy" && mkdir -p "$copy"
    cp -r "$source_dir/CMakeLists.txt" "$source_dir/src" "$source_dir/include" "$source_dir/man" "$copy/"
    if [ -n "$script" ]; then
        # shellcheck disable=SC2086 # a list of files
        (cd "$copy" && sed -i "$script" $files)
        if (cd "$copy" && git diff --no-index --quiet "$source_dir/include" include &&
            git diff --no-index --quiet "$source_dir/src" src); then
            fail "$name: the edit changed nothing in the copy"
            continue
        fi
    fi
    cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
        -DLED_BUILD_TOOLS=OFF >/dev/null
    cmake --build "$build" -j 4 --target led_lib >/dev/null
    status=0
    report=$("$check" "$build/src/libled_lib.so.1" "$copy/include" "$baseline") || status=$?
    if [ -z "$expected" ]; then
        [ "$status" -eq 0 ] || fail "$name: the check fails (status $status): $report"
    elif [ "$status" -ne 1 ]; then
        fail "$name: the check gives status $status, not 1 (a difference): $report"
    elif ! grep -qF "$expected" <<<"$report"; then
        fail "$name: the report does not name $expected: $report"
    else
        echo "$name: caught"
    fi
done

[ "$failures" -eq 0 ] && echo "ABI check: passes on the sources as they are, fails on each change"
exit $((failures > 0))
