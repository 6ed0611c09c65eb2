#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Builds the benchmarks, runs them all in one run and prints a table of
# medians, with each time as a multiple of the bare positioned writes to
# the same number of held descriptors.
#   BENCH_REPETITIONS  runs of each benchmark (default 15); medians over them
#   BENCH_MIN_TIME     seconds each run lasts at least (default 0.2)
#   BENCH_BUILD_DIR    build directory (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${BENCH_REPETITIONS:-15}
min_time=${BENCH_MIN_TIME:-0.2}
build=${BENCH_BUILD_DIR:-build-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLED_WERROR=ON \
    -DLED_BUILD_BENCH=ON -DBUILD_TESTING=OFF -DLED_BUILD_TOOLS=OFF >&2
cmake --build "$build" --target led_bench >&2

results="$build/bench.json"
# Interleaved, so that a slow spell of a shared machine is spread over all
# variants instead of falling on one.
"$build/bench/led_bench" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_min_time="$min_time" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json >&2

failed=$(jq -r '.benchmarks[] | select(.error_occurred) | "\(.name): \(.error_message)"' "$results")
if [ -n "$failed" ]; then
    echo "Benchmarks failed:" >&2
    echo "$failed" >&2
    exit 1
fi

echo
echo "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) CPUs, Linux $(uname -r)," \
    "$(jq -r '.context.load_avg | map(. * 100 | round / 100) | "load average \(join(" ")) at start"' "$results")"
if [ "$repetitions" -gt 1 ]; then
    echo "$repetitions repetitions of at least ${min_time} s each; medians of real time"
else
    echo "one run each: single times, not medians"
fi
echo
jq -r -f /dev/stdin "$results" <<'JQ'
# In the order the benchmarks are registered, whatever order they ran in.
def median_runs:
  [.benchmarks[] | select(.aggregate_name == "median")] as $medians
  | if ($medians | length) > 0 then $medians
    else [.benchmarks[] | select(.run_type == "iteration")] end
  | sort_by(.family_index, .per_family_instance_index);
def cv_of($name):
  [.benchmarks[] | select(.aggregate_name == "cv" and .run_name == $name) | .real_time][0];
def fixed2: (. * 100 | round) as $n | "\($n / 100 | floor).\($n % 100 | tostring | if length < 2 then "0" + . else . end)";

. as $all
| median_runs as $runs
| ($runs | map({key: .run_name, value: .real_time}) | from_entries) as $time
| "| benchmark | channels | median (ns) | per channel (ns) | × bare pwrite | cv |",
  "|---|---:|---:|---:|---:|---:|",
  ($runs[]
   | .run_name as $name
   | ($name | split("/") | .[1] | tonumber) as $channels
   | $time["bare_pwrite/\($channels)"] as $bare
   | ($all | cv_of($name)) as $cv
   | "| \($name | split("/") | .[0]) | \($channels) | \(.real_time | round)"
     + " | \(.real_time / $channels | round)"
     + " | \(if $bare and ($name | startswith("plugin_init") | not) then (.real_time / $bare | fixed2) else "–" end)"
     + " | \(if $cv then "\($cv * 100 | round)%" else "–" end) |"),
  "",
  "plugin_set_action is \($time["lseek_write/3"] / $time["plugin_set_action/3"] | fixed2)x as fast as"
  + " lseek_write and \($time["open_write_close/3"] / $time["plugin_set_action/3"] | fixed2)x as fast as"
  + " open_write_close."
JQ
