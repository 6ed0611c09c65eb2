// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// Paired rounds: every round runs every variant once, in a new random
// order, so that a slow spell of a shared machine falls on a variant and
// its baseline alike. A variant's figure is the median, over the rounds, of
// its time divided by its baseline's time in the same round, with the
// interquartile range of those ratios.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// Something to time. `run(n)` does the work n times and returns the
// nanoseconds that count: most variants time the whole batch with
// `time_batch`; one that must undo its work between timed steps leaves the
// undoing out.
struct variant {
    std::string name;
    // Files written per iteration. A variant's baseline is the baseline
    // variant of the same group with the same count; 0 has none.
    int writes;
    std::function<std::int64_t(std::size_t iterations)> run;
};

// Variants that share one set-up, entered afresh before they run in each
// round.
struct variant_group {
    std::string label;
    std::function<void()> enter;
    std::vector<variant> variants;
};

struct sample {
    int round;
    std::string group;
    std::string variant;
    int writes;
    std::size_t iterations;
    std::int64_t nanoseconds;
};

struct round_settings {
    int rounds;
    // Each variant's batch is sized once, before the rounds, to last about
    // this long; 0 runs every batch once.
    std::chrono::microseconds batch;
};

// At most this many times the baseline; the goal is met when the whole
// interquartile range is inside it.
using goals = std::map<std::string, double>;

template <typename Body> std::int64_t time_batch(std::size_t iterations, Body &&body)
{
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < iterations; ++i)
        body();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

std::vector<sample> run_rounds(const std::vector<variant_group> &groups,
                               const round_settings &settings);

// One sample a line, comma-separated, after a header line; lines that start
// with '#' are comments.
void write_samples(std::ostream &out, const std::vector<sample> &samples);
// Throws std::runtime_error on a line it cannot read.
std::vector<sample> read_samples(std::istream &in);

struct table_form {
    std::string group_heading;
    std::string baseline;
    goals goal_of;
    // Without them (an emulated machine's times mean nothing), ratios only.
    bool with_times;
};

// A Markdown table, one row per variant in the order of `groups`.
void print_table(std::ostream &out, const std::vector<variant_group> &groups,
                 const table_form &form, const std::vector<sample> &samples);

// Quantile q of sorted values, interpolated between the two nearest.
double quantile(const std::vector<double> &sorted, double q);
// A ratio as the tables give it: three decimals near 1, where the goals
// are, fewer where they would only show noise.
std::string ratio_text(double ratio);

// A "--NAME=VALUE" argument: true with its VALUE, false for any other.
bool take_option(const std::string &argument, const std::string &name, std::string &value);
