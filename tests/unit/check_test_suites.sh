#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# LED_TEST_SUITES in trees configured in turn: a tree that follows the
# default gets a suite added to it later, also one configured before the
# default was followed; a list given on the command line, empty or not, is
# kept through every later configure.
#   check_test_suites.sh CMAKE GENERATOR SOURCE_DIR
set -euo pipefail
cmake=$1
generator=$2
source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

configure() { "$cmake" -S "$source" -B "$work/$1" -G "$generator" -DLED_BUILD_TOOLS=OFF "${@:2}" >"$work/log" 2>&1 || {
    tail -n 20 "$work/log"
    exit 1
}; }
suites_of() { sed -n 's/^LED_TEST_SUITES:[A-Z]*=//p' "$work/$1/CMakeCache.txt"; }
# Sets a cache entry of a tree as an earlier configure would have left it.
cached() { sed -i "s|^$2:.*|$2:$3|" "$work/$1/CMakeCache.txt"; }
expect() {
    local what=$1 tree=$2 want=$3 got
    got=$(suites_of "$tree")
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: LED_TEST_SUITES is \"$got\", not \"$want\""
        failures=$((failures + 1))
    fi
}

configure default
all=$(suites_of default)
case ";$all;" in *";web;"*) ;; *) echo "FAIL: the default \"$all\" has no web suite"; exit 1 ;; esac

cached default LED_TEST_SUITES STRING=model
cached default LED_TEST_SUITES_FOLLOWED INTERNAL=model
configure default
expect "a tree that followed an earlier default" default "$all"

cached default LED_TEST_SUITES STRING="${all/web;/}"
configure default -ULED_TEST_SUITES_FOLLOWED
expect "a tree configured before the default was followed" default "$all"

tree=0
for list in gpio "" "board;tool"; do
    tree=$((tree + 1))
    configure "chosen$tree" -DLED_TEST_SUITES="$list"
    configure "chosen$tree"
    expect "\"$list\" given, configured again" "chosen$tree" "$list"
    cached "chosen$tree" LED_TEST_SUITES_FOLLOWED INTERNAL=model
    configure "chosen$tree"
    expect "\"$list\" given, then a new default" "chosen$tree" "$list"
done
[ "$failures" -eq 0 ] || exit 1
echo "LED_TEST_SUITES: the default followed, a given list kept"
