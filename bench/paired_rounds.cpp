// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "paired_rounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <istream>
#include <numeric>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {

// Where the doubling stops: far more than the quickest variant needs to
// fill a batch.
constexpr std::size_t MAX_ITERATIONS = std::size_t{1} << 24;

// Doubles the batch until it lasts a tenth of the target, then scales it
// to the target.
std::size_t calibrated_iterations(const variant &v, std::chrono::microseconds batch)
{
    // The target is in nanoseconds, the unit `run` returns. For a batch of 10000 µs it is
    // 10,000,000, so the doubling stops at the first run of at least 1,000,000. If 1024 iterations
    // took 1,200,000, the result is 1024 × 8.33, about 8533.
    const std::int64_t target = std::chrono::nanoseconds(batch).count();
    std::size_t iterations = 1;
    for (;;) {
        const std::int64_t elapsed = v.run(iterations);
        if (elapsed * 10 >= target || iterations >= MAX_ITERATIONS) {
            // The 1 added to the elapsed time keeps the division defined when even the largest
            // batch reads as 0 ns.
            const double scale = static_cast<double>(target) / static_cast<double>(elapsed + 1);
            const double wanted = std::round(static_cast<double>(iterations) * scale);
            // A variant slower than the whole target still gets one iteration: 30 ms against a
            // target of 10 ms gives 0.33, which rounds to 0 and is raised to 1.
            return std::clamp<std::size_t>(static_cast<std::size_t>(wanted), 1, MAX_ITERATIONS);
        }
        iterations *= 2;
    }
}

std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Needs a sample of at least one iteration, which both `run_rounds` and `read_samples` ensure.
double per_iteration(const sample &s)
{
    return static_cast<double>(s.nanoseconds) / static_cast<double>(s.iterations);
}

// Per round, the time of one iteration of each variant of one group.
using round_times = std::map<int, std::map<std::pair<std::string, int>, double>>;

// The write count is part of the key because a group may hold one variant name twice, as with a
// baseline measured at 3 writes and at 21. A round without samples of this group gets no entry.
round_times times_by_round(const std::vector<sample> &samples, const std::string &group)
{
    round_times times;
    for (const sample &s : samples)
        if (s.group == group)
            times[s.round][{s.variant, s.writes}] = per_iteration(s);
    return times;
}

} // namespace

// Needs at least one value, in ascending order. For 1, 2, 3, 5 and q = 0.75 the position is 2.25,
// so the result is 3 + (5 - 3) × 0.25 = 3.5.
double quantile(const std::vector<double> &sorted, double q)
{
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    // At q = 1, or with a single value, there is no element above, so the last one stands in for
    // it.
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

// The unrounded ratio picks the number of decimals: 0.9876 gives "0.988", 12.34 gives "12.3" and
// 150.4 gives "150", but 9.9996 gives "10.000".
std::string ratio_text(double ratio)
{
    return fixed(ratio, ratio < 10 ? 3 : ratio < 100 ? 1 : 0);
}

std::vector<sample> run_rounds(const std::vector<variant_group> &groups,
                               const round_settings &settings)
{
    // Runs parallel to `groups` and their variants: iterations[g][v] is the batch size of
    // groups[g].variants[v] in every round.
    std::vector<std::vector<std::size_t>> iterations(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Calibration runs the real work, so the group's set-up has to be in place first.
        groups[g].enter();
        for (const variant &v : groups[g].variants)
            iterations[g].push_back(
                settings.batch.count() > 0 ? calibrated_iterations(v, settings.batch) : 1);
    }

    std::mt19937 random{std::random_device{}()};
    std::vector<sample> samples;
    std::vector<std::size_t> group_order(groups.size());
    std::iota(group_order.begin(), group_order.end(), 0);
    for (int round = 0; round < settings.rounds; ++round) {
        std::shuffle(group_order.begin(), group_order.end(), random);
        for (std::size_t g : group_order) {
            const variant_group &group = groups[g];
            // Another group may have replaced the set-up since this one last ran, so it is entered
            // again before its variants run.
            group.enter();
            // Indices are shuffled, not the variants themselves, so that v still finds the
            // matching entry in `iterations`.
            std::vector<std::size_t> order(group.variants.size());
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), random);
            for (std::size_t v : order) {
                const variant &chosen = group.variants[v];
                const std::int64_t elapsed = chosen.run(iterations[g][v]);
                samples.push_back(
                    {round, group.label, chosen.name, chosen.writes, iterations[g][v], elapsed});
            }
        }
    }
    return samples;
}

// Fields are written without quoting, so group labels and variant names must hold no comma or line
// break if `read_samples` is to split the line the same way.
void write_samples(std::ostream &out, const std::vector<sample> &samples)
{
    out << "round,group,variant,writes,iterations,nanoseconds\n";
    for (const sample &s : samples)
        out << s.round << ',' << s.group << ',' << s.variant << ',' << s.writes << ','
            << s.iterations << ',' << s.nanoseconds << '\n';
}

std::vector<sample> read_samples(std::istream &in)
{
    std::vector<sample> samples;
    std::string line;
    bool header_seen = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first line that is neither empty nor a comment is taken as the header, whatever it
        // says.
        if (!header_seen) {
            header_seen = true;
            continue;
        }
        std::istringstream fields(line);
        sample s;
        std::string round, writes, iterations, nanoseconds;
        // The last field has no delimiter and takes the rest of the line. A line with too few
        // fields, such as "0,3,bare_pwrite", fails here, before any number is converted.
        if (!std::getline(fields, round, ',') || !std::getline(fields, s.group, ',') ||
            !std::getline(fields, s.variant, ',') || !std::getline(fields, writes, ',') ||
            !std::getline(fields, iterations, ',') || !std::getline(fields, nanoseconds))
            throw std::runtime_error("not a sample: " + line);
        s.round = std::stoi(round);
        s.writes = std::stoi(writes);
        s.iterations = std::stoul(iterations);
        s.nanoseconds = std::stoll(nanoseconds);
        // `per_iteration` divides by this count.
        if (s.iterations == 0)
            throw std::runtime_error("a sample of no iterations: " + line);
        samples.push_back(s);
    }
    return samples;
}

// Ratios are formed round by round and only then sorted, so each compares two times from the same
// round: 3300 ns against a baseline of 3000 ns gives 1.1. Dividing the two medians instead would
// lose that pairing.
void print_table(std::ostream &out, const std::vector<variant_group> &groups,
                 const table_form &form, const std::vector<sample> &samples)
{
    out << "| benchmark | " << form.group_heading << " | writes |"
        << (form.with_times ? " median ns |" : "") << " × " << form.baseline
        << " (median) | interquartile range | goal |\n"
        << "|---|---|---:|" << (form.with_times ? "---:|" : "") << "---:|---:|---|\n";
    for (const variant_group &group : groups) {
        const round_times times = times_by_round(samples, group.label);
        for (const variant &v : group.variants) {
            std::vector<double> own;
            std::vector<double> ratios;
            for (const auto &[round, by_variant] : times) {
                const auto mine = by_variant.find({v.name, v.writes});
                if (mine == by_variant.end())
                    continue;
                own.push_back(mine->second);
                // The baseline must have the same write count, so a redraw of 63 channels is
                // compared with 63 bare writes, not 3. A round that lacks it still counts towards
                // the variant's own median.
                const auto base = by_variant.find({form.baseline, v.writes});
                if (v.writes > 0 && base != by_variant.end())
                    ratios.push_back(mine->second / base->second);
            }
            // Kept rounds may hold no sample of a variant that `groups` lists; it then gets no
            // row.
            if (own.empty())
                continue;
            std::sort(own.begin(), own.end());
            std::sort(ratios.begin(), ratios.end());
            out << "| " << v.name << " | " << group.label << " | " << v.writes << " | ";
            if (form.with_times)
                out << fixed(quantile(own, 0.5), 0) << " | ";
            // Against itself the baseline would only give 1, so it shows dashes, as does a variant
            // with nothing to be compared with.
            if (ratios.empty() || v.name == form.baseline) {
                out << "– | – | |\n";
                continue;
            }
            const double q3 = quantile(ratios, 0.75);
            out << ratio_text(quantile(ratios, 0.5)) << " | " << ratio_text(quantile(ratios, 0.25))
                << "–" << ratio_text(q3) << " | ";
            const auto goal = form.goal_of.find(v.name);
            // The unrounded quartile decides: 1.0504 is printed as 1.050 yet misses a goal of
            // 1.05. A variant without a goal leaves the cell empty.
            if (goal != form.goal_of.end())
                out << "≤ " << fixed(goal->second, 2) << (q3 <= goal->second ? " met" : " missed");
            out << " |\n";
        }
    }
    // Rounds are numbered from 0, so the highest number plus one is the count; no samples give 0.
    int rounds = 0;
    for (const sample &s : samples)
        rounds = std::max(rounds, s.round + 1);
    out << "\n" << rounds << " rounds\n";
}

// "--rounds=50" with the name "rounds" gives "50", and "--raw=" gives an empty value and still
// true. Without the "=" it is no match, and `value` keeps what it had.
bool take_option(const std::string &argument, const std::string &name, std::string &value)
{
    const std::string prefix = "--" + name + "=";
    if (argument.rfind(prefix, 0) != 0)
        return false;
    value = argument.substr(prefix.size());
    return true;
}
