// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/recording_diff.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

// What one LED shows from one moment on: a steady colour, or a span under
// a trigger with the kernel's changes in it.
struct episode {
    long long start_ms = 0;
    int line = 0;
    std::string trigger = "none";
    uint32_t colour = 0;
    std::vector<std::pair<long long, uint32_t>> edges;

    // A span that blinks: the median time between rises and time on.
    bool blinks = false;
    long long period_ms = 0;
    long long on_ms = 0;
    uint32_t on_colour = 0;
};

long long median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void find_blinking(episode &e)
{
    std::vector<std::pair<long long, uint32_t>> shown{{e.start_ms, e.colour}};
    shown.insert(shown.end(), e.edges.begin(), e.edges.end());
    std::vector<long long> rises, periods, ons;
    std::map<uint32_t, int> on_colours;
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i - 1].second == 0 && shown[i].second != 0)
            rises.push_back(shown[i].first);
        if (shown[i].second != 0)
            ++on_colours[shown[i].second];
        if (shown[i - 1].second != 0 && shown[i].second == 0 && !rises.empty() &&
            rises.back() < shown[i].first)
            ons.push_back(shown[i].first - rises.back());
    }
    for (size_t i = 1; i < rises.size(); ++i)
        periods.push_back(rises[i] - rises[i - 1]);
    // Two full periods before it counts as blinking: one could be chance.
    if (periods.size() < 2)
        return;
    e.blinks = true;
    e.period_ms = median(periods);
    e.on_ms = median(ons);
    e.on_colour = std::max_element(on_colours.begin(), on_colours.end(), [](auto &a, auto &b) {
                      return a.second < b.second;
                  })->first;
}

std::vector<episode> episodes_of(const recording &r, const std::string &led)
{
    std::vector<episode> list(1);
    std::string trigger = "none";
    uint32_t colour = 0;
    auto begin = [&](const recorded_change &c) {
        episode next;
        next.start_ms = c.at_ms;
        next.line = c.line;
        next.trigger = trigger;
        next.colour = colour;
        // Changes at one moment are one change.
        if (list.back().start_ms == c.at_ms && list.back().edges.empty())
            list.back() = next;
        else
            list.push_back(next);
    };
    for (const recorded_change &c : r.changes) {
        if (c.led != led)
            continue;
        if (c.is_trigger) {
            trigger = c.trigger;
            begin(c);
        } else if (c.by_kernel && trigger != "none") {
            colour = c.colour;
            list.back().edges.emplace_back(c.at_ms, c.colour);
        } else {
            colour = c.colour;
            begin(c);
        }
    }
    for (episode &e : list) {
        if (e.trigger != "none")
            find_blinking(e);
    }
    return list;
}

const char *colour_name(uint32_t colour)
{
    static const std::map<uint32_t, const char *> names = {
        {0x000000, "off"},    {0xff0000, "red"},     {0x00ff00, "green"}, {0x0000ff, "blue"},
        {0xffff00, "yellow"}, {0xff00ff, "magenta"}, {0x00ffff, "cyan"},  {0xffffff, "white"}};
    const auto found = names.find(colour);
    return found == names.end() ? nullptr : found->second;
}

std::string colour_text(uint32_t colour)
{
    const char *name = colour_name(colour);
    return colour_hex(colour) + (name ? std::string(" (") + name + ")" : "");
}

std::string seconds(long long ms)
{
    char text[32];
    snprintf(text, sizeof text, "%lld.%03lld s", ms / 1000, ms % 1000);
    return text;
}

std::string describe(const episode &e)
{
    if (e.trigger == "none")
        return colour_text(e.colour);
    if (e.blinks)
        return e.trigger + " blinking " + colour_text(e.on_colour) + " every " +
               std::to_string(e.period_ms) + " ms, " + std::to_string(e.on_ms) + " ms on";
    std::string text = e.trigger + ": " + colour_text(e.colour);
    for (size_t i = 0; i < e.edges.size() && i < 4; ++i)
        text += ", then " + colour_text(e.edges[i].second) + " at " + seconds(e.edges[i].first);
    return text + (e.edges.size() > 4 ? ", ..." : "");
}

bool close(long long a, long long b, long long tolerance)
{
    return std::llabs(a - b) <= tolerance;
}

// Whether what the two show matches; their start times aside.
bool same_showing(const episode &e, const episode &a, long long tolerance)
{
    if (e.trigger != a.trigger)
        return false;
    if (e.trigger == "none")
        return e.colour == a.colour;
    if (e.blinks || a.blinks)
        return e.blinks && a.blinks && e.on_colour == a.on_colour &&
               close(e.period_ms, a.period_ms, tolerance) && close(e.on_ms, a.on_ms, tolerance);
    if (e.colour != a.colour || e.edges.size() != a.edges.size())
        return false;
    for (size_t i = 0; i < e.edges.size(); ++i) {
        if (e.edges[i].second != a.edges[i].second ||
            !close(e.edges[i].first, a.edges[i].first, tolerance))
            return false;
    }
    return true;
}

std::string where(const recording &r, const episode &e)
{
    return e.line ? " (" + r.path + ":" + std::to_string(e.line) + ")" : "";
}

std::string first_difference(const std::string &led, const recording &expected,
                             const recording &actual, long long tolerance)
{
    const std::vector<episode> want = episodes_of(expected, led);
    const std::vector<episode> got = episodes_of(actual, led);
    const std::string indent(led.size() + 2, ' ');
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        if (i >= got.size())
            return led + ": expected " + describe(want[i]) + " from " + seconds(want[i].start_ms) +
                   where(expected, want[i]) + "\n" + indent +
                   "shown    nothing more: " + describe(got.back()) + " to the end";
        if (i >= want.size())
            return led + ": expected nothing more: " + describe(want.back()) + " to the end\n" +
                   indent + "shown    " + describe(got[i]) + " from " + seconds(got[i].start_ms) +
                   where(actual, got[i]);
        if (!same_showing(want[i], got[i], tolerance) ||
            !close(want[i].start_ms, got[i].start_ms, tolerance))
            return led + ": expected " + describe(want[i]) + " from " + seconds(want[i].start_ms) +
                   where(expected, want[i]) + "\n" + indent + "shown    " + describe(got[i]) +
                   " from " + seconds(got[i].start_ms) + where(actual, got[i]);
    }
    return "";
}

} // namespace

std::vector<std::string> diff_recordings(const recording &expected, const recording &actual,
                                         const diff_options &options)
{
    std::vector<std::string> report;
    for (const std::string &led : expected.leds) {
        if (!options.only.empty() &&
            std::find(options.only.begin(), options.only.end(), led) == options.only.end())
            continue;
        std::string difference = first_difference(led, expected, actual, options.tolerance_ms);
        if (!difference.empty())
            report.push_back(difference);
    }
    return report;
}
