#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Runs the differential test (tests/differential/run_differential.sh) RUNS
# times, PARALLEL at a time, each in a work directory of its own, beside
# "stress-ng --cpu $(nproc)", and counts the runs that pass: a check that a
# loaded machine does not make it fail. What it tests is copied first, so
# that a rebuild meanwhile changes nothing; a failing run keeps its work
# directory (console, recordings), a passing one only its log.
# Usage: differential_under_load.sh BUILD_DIR OUT_DIR [RUNS [PARALLEL]]
# Environment: STRESS=0 runs without stress-ng; LED_KERNEL_CACHE as for
# the test (docs/kernel-test.md).
set -uo pipefail
build=$(realpath "$1") out=$2 runs=${3:-20} parallel=${4:-5}
source_dir=$(realpath "$(dirname "$0")/..")
if [ "${STRESS:-1}" = 1 ] && ! command -v stress-ng >/dev/null; then
    echo "no stress-ng (package stress-ng), or give STRESS=0" >&2
    exit 2
fi
mkdir -p "$out/bin/src" "$out/src"
for file in tools/ledsim/ledsim tests/differential/differential_guest \
    tests/differential/differential_file_observer tools/ledhost/ledhost; do
    mkdir -p "$out/bin/$(dirname "$file")"
    cp -L "$build/$file" "$out/bin/$file"
done
# ledhost finds the plug-in beside itself; the guest takes it by path.
cp -L "$build/src/libled_lib.so.1" "$out/bin/tools/ledhost/"
cp -L "$build/src/libled_lib.so.1" "$out/bin/src/"
cp -r "$source_dir/tests" "$source_dir/examples" "$source_dir/boards" "$out/src/"
bin=$out/bin

stress=
if [ "${STRESS:-1}" = 1 ]; then
    stress-ng --cpu "$(nproc)" --timeout 0 >/dev/null 2>&1 &
    stress=$!
    trap 'kill "$stress"' EXIT
fi

one_run() { # N
    local work="$out/run$1" status=0
    "$out/src/tests/differential/run_differential.sh" "$bin/tools/ledsim/ledsim" \
        "$bin/tests/differential/differential_guest" \
        "$bin/tests/differential/differential_file_observer" "$work" "$work/kernel-test" \
        "$bin/tools/ledhost/ledhost" "$bin/src/libled_lib.so.1" >"$work.log" 2>&1 || status=$?
    echo "run $1: status $status, load $(cut -d ' ' -f 1 /proc/loadavg)" >>"$out/results"
    [ "$status" -ne 0 ] || rm -rf "$work"
}

started=0
while [ "$started" -lt "$runs" ]; do
    batch=()
    while [ "${#batch[@]}" -lt "$parallel" ] && [ "$started" -lt "$runs" ]; do
        started=$((started + 1))
        mkdir -p "$out/run$started"
        one_run "$started" &
        batch+=($!)
        sleep 5 # the boots a little apart
    done
    wait "${batch[@]}"
done
passed=$(grep -c 'status 0,' "$out/results")
echo "$passed of $runs passed$([ -n "$stress" ] && echo " beside stress-ng --cpu $(nproc)")" |
    tee -a "$out/results"
[ "$passed" -eq "$runs" ]
