// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/recording_diff.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr uint32_t NO_TRIGGER = 0; // recording::triggers[0] is "none"
constexpr uint32_t DARK = 0;

// What one LED shows from a moment on: every change of a recording at one
// millisecond taken together.
struct point {
    long long at_ms = 0;
    uint32_t colour = DARK;
    uint32_t trigger = NO_TRIGGER;
    bool edge = false; // a kernel's change under a trigger
    int line = 0;      // 0: the dark start every LED has
};

// A span of what an LED showed: a steady colour, or a blink or double flash
// that keeps its colour, period and times on (within the tolerance)
// throughout.
struct span {
    long long from_ms = 0;
    int line = 0;
    uint32_t trigger = NO_TRIGGER;
    uint32_t colour = DARK; // the colour shown, or blinked in
    bool blinks = false;
    long long period_ms = 0;
    long long on_ms = 0;
    long long first_rise_ms = 0; // the phase, compared only when exact
    // A double flash's second flash, after the first's rise; 0: one flash.
    long long second_rise_ms = 0, second_on_ms = 0;
    // The LED's points the span covers, [first_point, end_point).
    size_t first_point = 0, end_point = 0;
};

class tolerance {
public:
    explicit tolerance(const diff_options &o) : ms_(o.tolerance_ms), percent_(o.period_percent) {}

    bool same_time(long long a, long long b) const
    {
        return std::llabs(a - b) <= ms_;
    }
    // A duration of a blink, by its share of the expected one.
    bool same_duration(long long expected, long long actual) const
    {
        return std::llabs(expected - actual) <= of_duration(expected);
    }
    long long ms() const
    {
        return ms_;
    }
    // At least a millisecond, the recording's resolution, unless exact.
    long long of_duration(long long expected) const
    {
        return std::min(ms_, std::max(1LL, expected * percent_ / 100));
    }

private:
    long long ms_;
    long long percent_;
};

std::vector<std::vector<point>> points_of(const recording &r)
{
    std::vector<std::vector<point>> points(r.leds.size(), std::vector<point>(1));
    for (const recorded_change &c : r.changes) {
        std::vector<point> &list = points[c.led];
        point next = list.back();
        if (c.is_trigger)
            next.trigger = c.trigger;
        else
            next.colour = c.colour;
        next.edge = !c.is_trigger && c.by_kernel && next.trigger != NO_TRIGGER;
        if (list.back().at_ms == c.at_ms) {
            // Changes at one moment are one change.
            next.edge = next.edge && list.back().edge;
            if (list.back().line)
                next.line = list.back().line;
            else
                next.line = c.line;
            list.back() = next;
        } else {
            next.at_ms = c.at_ms;
            next.line = c.line;
            list.push_back(next);
        }
    }
    return points;
}

// Cuts one LED's points into spans. A blink is at least two full periods
// of the kernel's edges alternating between dark and one colour, one flash
// a period; a double flash (a heartbeat) the same with two flashes a
// period, the second nearer the first than the next period. A change of
// its period, times on or colour begins a new span, and so does its stop:
// a next edge that does not come when due.
class span_finder {
public:
    span_finder(const std::vector<point> &p, long long end_ms, const tolerance &t)
        : p_(p), end_ms_(end_ms), t_(t)
    {
    }

    std::vector<span> spans() const
    {
        std::vector<span> list;
        for (size_t k = 0; k < p_.size();) {
            span blink;
            size_t next = flashing_from(k, 1, blink);
            if (next == k)
                next = flashing_from(k, 2, blink);
            if (next == k) {
                list.push_back(steady(k));
                ++k;
                continue;
            }
            // Dark before the first rise, for less than a period, is the
            // blink's phase: a kernel timer starts where it starts.
            if (!list.empty() && !list.back().blinks && list.back().colour == DARK &&
                list.back().trigger == blink.trigger &&
                blink.from_ms - list.back().from_ms <=
                    blink.period_ms + t_.of_duration(blink.period_ms)) {
                blink.from_ms = list.back().from_ms;
                blink.line = list.back().line;
                blink.first_point = list.back().first_point;
                list.pop_back();
            }
            blink.end_point = next;
            list.push_back(blink);
            k = next;
        }
        // The dark start every LED has is not compared on its own: on the
        // machine's clock the command's first change comes some
        // milliseconds in, and when it comes is compared as that change.
        if (list.size() > 1 && list[0].line == 0)
            list.erase(list.begin());
        absorb_changes_in_progress(list);
        return list;
    }

    // The span of point `k` alone.
    span steady(size_t k) const
    {
        span s;
        s.from_ms = p_[k].at_ms;
        s.line = p_[k].line;
        s.trigger = p_[k].trigger;
        s.colour = p_[k].colour;
        s.first_point = k;
        s.end_point = k + 1;
        return s;
    }

    // A span shorter than the tolerance where a trigger starts or stops, or
    // between two steady colours, is part of that change, not a showing of
    // its own: the kernel turns an LED off as it changes trigger, a timer's
    // first edge or last edge may fall just before or after the write, and
    // a lamp's channels are LEDs written one after another, so a sampler or
    // another clock sees such a span or not by chance. A return to the
    // colour before is a flash, and stays. From span `from` on.
    void absorb_changes_in_progress(std::vector<span> &list, size_t from = 0) const
    {
        const auto steady_untriggered = [](const span &s) {
            return !s.blinks && s.trigger == NO_TRIGGER;
        };
        for (size_t i = from; i + 1 < list.size();) {
            const span &s = list[i], &next = list[i + 1];
            const span *before = i > 0 ? &list[i - 1] : nullptr;
            const bool short_span = !s.blinks && next.from_ms - s.from_ms < t_.ms();
            const bool starts_trigger = s.colour == DARK && next.trigger != NO_TRIGGER &&
                                        (!before || before->trigger != next.trigger);
            const bool ends_trigger = s.trigger != NO_TRIGGER && next.trigger != s.trigger &&
                                      before && before->trigger == s.trigger;
            const bool mixes_colour = before && steady_untriggered(*before) &&
                                      steady_untriggered(s) && steady_untriggered(next) &&
                                      before->colour != next.colour;
            if (short_span && (starts_trigger || mixes_colour)) {
                list[i + 1].from_ms = s.from_ms;
                list[i + 1].line = s.line;
                list[i + 1].first_point = s.first_point;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (short_span && ends_trigger) {
                list[i - 1].end_point = s.end_point;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

private:
    // Every LED starts dark: the first point lit is a rise, and so is a
    // trigger's first point lit (heartbeat lights the LED as it is set).
    bool is_rise(size_t k) const
    {
        return k < p_.size() && p_[k].trigger != NO_TRIGGER && p_[k].colour != DARK &&
               (k == 0 || p_[k - 1].colour == DARK || p_[k - 1].trigger != p_[k].trigger);
    }
    bool is_edge_to(size_t k, uint32_t colour, uint32_t trigger) const
    {
        return k < p_.size() && p_[k].edge && p_[k].colour == colour && p_[k].trigger == trigger;
    }
    long long time_of(size_t k) const
    {
        return k < p_.size() ? p_[k].at_ms : end_ms_;
    }

    // The blink (`flashes` 1) or double flash (2, a heartbeat's) that
    // rises at `k`, and the index after it; `k` when none.
    size_t flashing_from(size_t k, size_t flashes, span &blink) const
    {
        if (!is_rise(k))
            return k;
        const uint32_t colour = p_[k].colour, trigger = p_[k].trigger;
        const size_t edges = 2 * flashes;
        // Edge `j` of a period comes while the LED shows this.
        const auto shows_after = [&](size_t j) { return j % 2 ? DARK : colour; };
        // due[j]: when edge j of a period comes after its first rise;
        // due[edges] is the next period's rise.
        std::vector<long long> due(edges + 1);
        // The times of each whole period after the first, edge by edge.
        std::vector<std::vector<long long>> periods(edges + 1);
        size_t rise = k;
        int cycles = 0;
        for (;; rise += edges, ++cycles) {
            std::vector<long long> times(edges + 1);
            bool whole = true;
            for (size_t j = 1; j <= edges && whole; ++j) {
                whole = is_edge_to(rise + j, shows_after(j), trigger);
                if (whole)
                    times[j] = p_[rise + j].at_ms - p_[rise].at_ms;
            }
            if (!whole)
                break;
            if (cycles == 0) {
                due = times;
                // The first flash is the one the second follows soon.
                if (flashes == 2 && 2 * due[2] >= due[4])
                    return k;
            } else {
                bool alike = true;
                for (size_t j = 1; j <= edges; ++j)
                    alike = alike && t_.same_duration(due[j], times[j]);
                if (!alike)
                    break;
                for (size_t j = 1; j <= edges; ++j)
                    periods[j].push_back(times[j]);
            }
        }
        // Two full periods before it counts as flashing: one could be chance.
        if (cycles < 2)
            return k;
        // Described by its median period after the first, whose rise may
        // be where the trigger was set: the kernel lights the LED as it is
        // set, when a sampler sees it up to a sample late.
        std::vector<long long> typical(edges + 1);
        for (size_t j = 1; j <= edges; ++j) {
            std::vector<long long> &times = periods[j];
            std::nth_element(times.begin(),
                             times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                             times.end());
            typical[j] = times[times.size() / 2];
        }
        blink.from_ms = p_[k].at_ms;
        blink.first_rise_ms = p_[k].at_ms;
        blink.line = p_[k].line;
        blink.first_point = k;
        blink.trigger = trigger;
        blink.colour = colour;
        blink.blinks = true;
        blink.period_ms = typical[edges];
        blink.on_ms = typical[1];
        if (flashes == 2) {
            blink.second_rise_ms = typical[2];
            blink.second_on_ms = typical[3] - typical[2];
        }
        // The last period: its edges as far as they come when due. The
        // pattern goes on through the last of them if nothing else comes
        // before the next is due; else it stopped there.
        size_t seen = 0;
        while (seen + 1 < edges && is_edge_to(rise + seen + 1, shows_after(seen + 1), trigger) &&
               t_.same_duration(due[seen + 1], p_[rise + seen + 1].at_ms - p_[rise].at_ms))
            ++seen;
        const long long next_due = due[seen + 1] + t_.of_duration(due[seen + 1]);
        if (time_of(rise + seen + 1) - p_[rise].at_ms <= next_due)
            return rise + seen + 1;
        return rise + seen;
    }

    const std::vector<point> &p_;
    long long end_ms_;
    const tolerance &t_;
};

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

class led_timeline {
public:
    led_timeline(const recording &r, const span_finder &finder)
        : r_(r), finder_(finder), spans_(finder.spans())
    {
    }

    // Span `i`, a blink, as the changes it is made of: a blink of just
    // over two periods on one side is a few flashes on the other.
    void unroll(size_t i)
    {
        std::vector<span> steady;
        for (size_t k = spans_[i].first_point; k < spans_[i].end_point; ++k)
            steady.push_back(finder_.steady(k));
        spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
        spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(i), steady.begin(),
                      steady.end());
        // What the blink took in as its start stays so.
        finder_.absorb_changes_in_progress(spans_, i);
    }

    size_t size() const
    {
        return spans_.size();
    }
    const span &operator[](size_t i) const
    {
        return spans_[i];
    }

    // "timer blinking #0000ff (blue) every 200 ms, 100 ms on from 0.200 s
    // to 6.100 s (golden.rec:6)"
    std::string describe(size_t i) const
    {
        const span &s = spans_[i];
        const std::string &trigger = r_.triggers[s.trigger];
        std::string text;
        if (s.blinks && s.second_rise_ms)
            text = trigger + " flashing " + colour_text(s.colour) + " twice every " +
                   std::to_string(s.period_ms) + " ms: " + std::to_string(s.on_ms) +
                   " ms on, again " + std::to_string(s.second_rise_ms) + " ms after for " +
                   std::to_string(s.second_on_ms) + " ms";
        else if (s.blinks)
            text = trigger + " blinking " + colour_text(s.colour) + " every " +
                   std::to_string(s.period_ms) + " ms, " + std::to_string(s.on_ms) + " ms on";
        else
            text = (s.trigger == NO_TRIGGER ? "" : trigger + ": ") + colour_text(s.colour);
        text += " from " + seconds(s.from_ms) + " to ";
        text += i + 1 < spans_.size() ? seconds(spans_[i + 1].from_ms) : "the end";
        return text + " (" + r_.path + (s.line ? ":" + std::to_string(s.line) : "") + ")";
    }

    const recording &file() const
    {
        return r_;
    }

private:
    const recording &r_;
    const span_finder &finder_;
    std::vector<span> spans_;
};

// `after_blink`: the expected span before is a blink, whose phase moves
// when it stops by up to its period. Exact (tolerance 0), the phase counts.
bool same_showing(const recording &re, const span &e, const recording &ra, const span &a,
                  const span *after_blink, const tolerance &t)
{
    const bool exact = t.ms() == 0;
    if (exact && e.blinks && a.blinks && e.first_rise_ms != a.first_rise_ms)
        return false;
    const long long phase = after_blink && !exact ? after_blink->period_ms : 0;
    if (re.triggers[e.trigger] != ra.triggers[a.trigger] || e.colour != a.colour ||
        e.blinks != a.blinks || std::llabs(e.from_ms - a.from_ms) > t.ms() + phase)
        return false;
    if (!e.blinks)
        return true;
    if ((e.second_rise_ms == 0) != (a.second_rise_ms == 0))
        return false;
    return t.same_duration(e.period_ms, a.period_ms) && t.same_duration(e.on_ms, a.on_ms) &&
           t.same_duration(e.second_rise_ms, a.second_rise_ms) &&
           t.same_duration(e.second_on_ms, a.second_on_ms);
}

std::string first_difference(const std::string &led, led_timeline &want, led_timeline &got,
                             const tolerance &t)
{
    const std::string indent(led.size() + 2, ' ');
    for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
        if (i < want.size() && i < got.size() && want[i].blinks != got[i].blinks) {
            (want[i].blinks ? want : got).unroll(i);
        }
        if (i >= got.size())
            return led + ": expected " + want.describe(i) + "\n" + indent +
                   "shown    nothing more: " + got.describe(got.size() - 1);
        if (i >= want.size())
            return led + ": expected nothing more: " + want.describe(want.size() - 1) + "\n" +
                   indent + "shown    " + got.describe(i);
        const span *after_blink = i > 0 && want[i - 1].blinks ? &want[i - 1] : nullptr;
        if (!same_showing(want.file(), want[i], got.file(), got[i], after_blink, t))
            return led + ": expected " + want.describe(i) + "\n" + indent + "shown    " +
                   got.describe(i);
    }
    return "";
}

} // namespace

std::vector<led_difference> diff_recordings(const recording &expected, const recording &actual,
                                            const diff_options &options)
{
    const tolerance t(options);
    const auto want = points_of(expected);
    const auto got = points_of(actual);
    std::vector<led_difference> report;
    for (size_t led = 0; led < expected.leds.size(); ++led) {
        const std::string &name = expected.leds[led];
        if (!options.only.empty() &&
            std::find(options.only.begin(), options.only.end(), name) == options.only.end())
            continue;
        // Both recordings are of one board: the same LEDs in the same order.
        const span_finder expected_spans(want[led], expected.end_ms, t);
        const span_finder actual_spans(got[led], actual.end_ms, t);
        led_timeline e(expected, expected_spans);
        led_timeline a(actual, actual_spans);
        std::string difference = first_difference(name, e, a, t);
        if (!difference.empty())
            report.push_back({name, difference});
    }
    if (!t.same_time(expected.end_ms, actual.end_ms))
        report.push_back({"", "end: expected the run to end at " + seconds(expected.end_ms) + " (" +
                                  expected.path + ":" + std::to_string(expected.end_line) + ")\n" +
                                  "     shown    its end at " + seconds(actual.end_ms) + " (" +
                                  actual.path + ":" + std::to_string(actual.end_line) + ")"});
    return report;
}
