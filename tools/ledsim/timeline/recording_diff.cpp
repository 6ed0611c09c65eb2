// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The rules this file implements, with an example for each, are in
// docs/recordings.md, "How recordings are compared".
#include "timeline/recording_diff.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <map>

namespace {

constexpr uint32_t NO_TRIGGER = 0; // recording::triggers[0] is "none"
constexpr uint32_t DARK = 0;
// A lamp's channels written one after another by a busy machine: the
// longest an in-between colour lasts in a recording made on the board.
constexpr long long MOMENT_MS = 50;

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
// that keeps its colour, period and times on throughout.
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
    // A moment of a change in progress, left out where the other
    // recording has nothing for it; with `joins_next` the change after it
    // starts with it.
    bool passing = false, joins_next = false;
    // A colour a lamp's channels pass through as it is written: never a
    // showing of its own, in either recording.
    bool written = false;
};

class tolerance {
public:
    explicit tolerance(const diff_options &o) : ms_(o.tolerance_ms), percent_(o.period_percent) {}

    bool same_time(long long a, long long b) const
    {
        return std::llabs(a - b) <= ms_;
    }
    long long ms() const
    {
        return ms_;
    }
    // How far a duration of a blink may be off: its share of the expected
    // one, at least a millisecond (the recording's resolution), plus
    // `sampling_ms` where its ends were sampled; never more than the
    // tolerance, and nothing when exact.
    long long of_duration(long long expected, long long sampling_ms) const
    {
        return std::min(ms_, std::max(1LL, expected * percent_ / 100) + sampling_ms);
    }
    bool same_duration(long long expected, long long actual, long long sampling_ms) const
    {
        return std::llabs(expected - actual) <= of_duration(expected, sampling_ms);
    }

private:
    long long ms_;
    long long percent_;
};

// One sample period of a sampled recording, 0 for one made on the board.
long long sample_ms(const recording &r)
{
    return r.sample_rate_hz ? (1000 + r.sample_rate_hz - 1) / r.sample_rate_hz : 0;
}

// The interval `j` of a blink's period: on, off (one flash); on, to the
// second rise, on, to the next period (a double flash).
struct beat {
    size_t intervals = 0;
    std::array<long long, 4> ms{};
};

// Cuts one LED's points, given one by one, into spans. A blink is at least
// two full periods of the kernel's edges alternating between dark and one
// colour, one flash a period; a double flash (a heartbeat) the same with
// two flashes a period, the second nearer the first than the next period.
// Each interval must be within the period's tolerance of that of the
// second period (the first may have been lit since its trigger was set);
// one that is not ends the span. Keeps a few points at a time.
class span_finder {
public:
    span_finder(const tolerance &t, long long sampling_ms) : t_(t), sampling_ms_(sampling_ms) {}

    std::vector<span> &spans()
    {
        return out_;
    }

    void push(const point &p)
    {
        if (blinking_ && extends_blink(p))
            return;
        if (blinking_)
            end_blink(p.at_ms);
        pending_.push_back(p);
        find(false);
    }

    void finish(long long end_ms)
    {
        // The end line is when the command ended, as far off as the
        // tolerance: a blink whose next edge was due then goes on to it.
        if (blinking_)
            end_blink(end_ms - t_.ms());
        find(true);
    }

private:
    enum class found { no, not_yet, yes };

    bool is_rise(size_t k) const
    {
        const point &p = pending_[k];
        const point &before = k ? pending_[k - 1] : before_;
        return p.trigger != NO_TRIGGER && p.colour != DARK &&
               (before.colour == DARK || before.trigger != p.trigger);
    }

    // Spans from the pending points, as far as they are certain.
    void find(bool finished)
    {
        while (!pending_.empty()) {
            found blink = found::no;
            beat shape;
            if (is_rise(0)) {
                blink = flashing(1, finished, shape);
                if (blink == found::no)
                    blink = flashing(2, finished, shape);
            }
            if (blink == found::not_yet)
                return;
            if (blink == found::yes) {
                start_blink(shape);
                return;
            }
            emit_steady(pending_.front());
            before_ = pending_.front();
            pending_.pop_front();
        }
    }

    // Whether the pending points from the first make a blink of `flashes`
    // a period.
    found flashing(size_t flashes, bool finished, beat &shape) const
    {
        const size_t edges = 2 * flashes, needed = 2 * edges + 1;
        const point &rise = pending_[0];
        for (size_t j = 1; j < needed && j < pending_.size(); ++j) {
            const point &p = pending_[j];
            if (!p.edge || p.trigger != rise.trigger || p.colour != (j % 2 ? DARK : rise.colour))
                return found::no;
        }
        if (pending_.size() < needed)
            return finished ? found::no : found::not_yet;
        shape.intervals = edges;
        for (size_t j = 0; j < edges; ++j)
            shape.ms[j] = pending_[edges + j + 1].at_ms - pending_[edges + j].at_ms;
        // The first flash is the one the second follows soon.
        if (flashes == 2 && 2 * (shape.ms[0] + shape.ms[1]) >= period_of(shape))
            return found::no;
        for (size_t j = 0; j < edges; ++j) {
            const long long first = pending_[j + 1].at_ms - pending_[j].at_ms;
            const bool lit_as_set = j == 0 && first > shape.ms[0] && first <= shape.ms[0] + t_.ms();
            if (!lit_as_set && !t_.same_duration(shape.ms[j], first, sampling_ms_))
                return found::no;
        }
        return found::yes;
    }

    static long long period_of(const beat &b)
    {
        long long sum = 0;
        for (size_t j = 0; j < b.intervals; ++j)
            sum += b.ms[j];
        return sum;
    }

    void start_blink(const beat &shape)
    {
        blinking_ = true;
        reference_ = shape;
        sums_ = shape;
        periods_ = 1;
        const point &rise = pending_.front();
        span s;
        s.from_ms = s.first_rise_ms = rise.at_ms;
        s.line = rise.line;
        s.trigger = rise.trigger;
        s.colour = rise.colour;
        s.blinks = true;
        out_.push_back(s);
        // The second period's points, and the first's, are the blink.
        const size_t taken = 2 * shape.intervals;
        last_ = pending_[taken];
        before_last_ = pending_[taken - 1];
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken + 1));
        next_ = 0;
        std::deque<point> rest;
        rest.swap(pending_);
        for (const point &p : rest)
            push(p);
    }

    bool extends_blink(const point &p)
    {
        const span &blink = out_.back();
        const long long interval = p.at_ms - last_.at_ms;
        if (!p.edge || p.trigger != blink.trigger ||
            p.colour != (next_ % 2 ? blink.colour : DARK) ||
            !t_.same_duration(reference_.ms[next_], interval, sampling_ms_))
            return false;
        current_.ms[next_] = interval;
        if (++next_ == reference_.intervals) {
            for (size_t j = 0; j < reference_.intervals; ++j)
                sums_.ms[j] += current_.ms[j];
            ++periods_;
            next_ = 0;
        }
        before_last_ = last_;
        last_ = p;
        return true;
    }

    // The blink's last edge is `last_`; what comes next comes at `next_ms`.
    // It ran through that edge if nothing came before the next edge was
    // due; else it stopped there, and that edge begins what follows.
    void end_blink(long long next_ms)
    {
        blinking_ = false;
        span &blink = out_.back();
        blink.period_ms = period_of(sums_) / periods_;
        blink.on_ms = sums_.ms[0] / periods_;
        if (reference_.intervals == 4) {
            blink.second_rise_ms = (sums_.ms[0] + sums_.ms[1]) / periods_;
            blink.second_on_ms = sums_.ms[2] / periods_;
        }
        const long long due = reference_.ms[next_];
        before_ = last_;
        if (next_ms - last_.at_ms > due + t_.of_duration(due, sampling_ms_)) {
            before_ = before_last_;
            pending_.push_front(last_);
        }
    }

    void emit_steady(const point &p)
    {
        span s;
        s.from_ms = p.at_ms;
        s.line = p.line;
        s.trigger = p.trigger;
        s.colour = p.colour;
        out_.push_back(s);
    }

    const tolerance &t_;
    long long sampling_ms_;
    std::vector<span> out_;
    std::deque<point> pending_;
    point before_; // the point before the first pending one: every LED starts dark
    bool blinking_ = false;
    beat reference_, sums_, current_;
    long long periods_ = 0;
    size_t next_ = 0;          // the interval the next edge of the blink ends
    point last_, before_last_; // the blink's last two edges
};

// Each channel of `mixed` is that of `from` or of `to`.
bool is_mix(uint32_t mixed, uint32_t from, uint32_t to)
{
    for (const uint32_t mask : {0xff0000U, 0x00ff00U, 0x0000ffU})
        if ((mixed & mask) != (from & mask) && (mixed & mask) != (to & mask))
            return false;
    return true;
}

// The spans of one LED, each marked where it is a moment of a change in
// progress (docs/recordings.md).
class led_spans {
public:
    led_spans(const tolerance &t, long long sample_ms)
        : t_(t), sample_ms_(sample_ms), finder_(t, 2 * sample_ms), spans_(finder_.spans())
    {
    }

    void add(const recorded_change &c)
    {
        if (c.at_ms != building_.at_ms) {
            finder_.push(building_);
            building_.at_ms = c.at_ms;
            building_.line = c.line;
            building_.edge = true;
        } else if (!building_.line) {
            building_.line = c.line;
        }
        if (c.is_trigger)
            building_.trigger = c.trigger;
        else
            building_.colour = c.colour;
        // Changes at one moment are one change, an edge if all are.
        building_.edge =
            building_.edge && !c.is_trigger && c.by_kernel && building_.trigger != NO_TRIGGER;
    }

    std::vector<span> &finish(long long end_ms)
    {
        finder_.push(building_);
        finder_.finish(end_ms);
        take_in_phases();
        mark_passing();
        return spans_;
    }

private:
    // Dark under a trigger before its blink's first rise, for less than a
    // period, is the blink's phase: a kernel timer starts where it starts.
    void take_in_phases()
    {
        for (size_t i = 0; i + 1 < spans_.size(); ++i) {
            span &dark = spans_[i], &blink = spans_[i + 1];
            if (!dark.blinks && dark.colour == DARK && dark.trigger == blink.trigger &&
                blink.blinks &&
                blink.from_ms - dark.from_ms <=
                    blink.period_ms + t_.of_duration(blink.period_ms, 2 * sample_ms_)) {
                blink.from_ms = dark.from_ms;
                blink.line = dark.line;
                spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    void mark_passing()
    {
        const long long moment = std::min(t_.ms(), std::max(MOMENT_MS, 2 * sample_ms_));
        for (size_t i = 1; i + 1 < spans_.size(); ++i) {
            span &s = spans_[i];
            const span &before = spans_[i - 1], &next = spans_[i + 1];
            const long long lasts = next.from_ms - s.from_ms;
            if (s.blinks || lasts >= t_.ms())
                continue;
            const bool dark_as_trigger_changes =
                s.colour == DARK && (before.trigger != s.trigger || next.trigger != s.trigger);
            const bool last_of_trigger =
                s.trigger != NO_TRIGGER && next.trigger != s.trigger && before.trigger == s.trigger;
            const bool written = in_between(i, moment);
            s.passing = dark_as_trigger_changes || last_of_trigger || written;
            s.joins_next = dark_as_trigger_changes || written;
            s.written = written;
        }
    }

    bool is_steady_colour(size_t k) const
    {
        return !spans_[k].blinks && spans_[k].trigger == NO_TRIGGER;
    }

    // Dark as the kernel turns an LED off when its trigger goes: where a
    // write after it starts from.
    bool turned_off(size_t k) const
    {
        return spans_[k].colour == DARK && spans_[k].trigger != spans_[k - 1].trigger;
    }

    // Whether span `i` is a colour between two others that a lamp's
    // channels, written one after another, pass through: steady colours,
    // no trigger, in a run of such moments lasting less than `moment`, each
    // channel that of the colour before the run or that after.
    bool in_between(size_t i, long long moment) const
    {
        const auto short_colour = [&](size_t k) {
            return is_steady_colour(k) && spans_[k + 1].from_ms - spans_[k].from_ms < moment;
        };
        if (!short_colour(i) || turned_off(i))
            return false;
        size_t first = i, last = i;
        while (first > 1 && short_colour(first - 1) && !turned_off(first - 1) &&
               spans_[first].trigger == spans_[first - 1].trigger)
            --first;
        while (last + 2 < spans_.size() && short_colour(last + 1))
            ++last;
        // Where a trigger went as the run began, the write started from dark.
        const bool from_dark = spans_[first - 1].trigger != spans_[first].trigger;
        if (!from_dark && !is_steady_colour(first - 1))
            return false;
        const uint32_t before = from_dark ? DARK : spans_[first - 1].colour;
        const span &after = spans_[last + 1];
        return is_steady_colour(last + 1) && after.from_ms - spans_[first].from_ms < moment &&
               before != after.colour && is_mix(spans_[i].colour, before, after.colour);
    }

    const tolerance &t_;
    long long sample_ms_;
    span_finder finder_;
    std::vector<span> &spans_;
    point building_; // every LED starts dark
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

// One LED's spans in one recording.
struct led_timeline {
    const recording &file;
    std::vector<span> &spans;
    long long sampling_ms;

    // "timer blinking #0000ff (blue) every 200 ms, 100 ms on from 0.200 s
    // to 6.100 s (golden.rec:6)"
    std::string describe(size_t i) const
    {
        const span &s = spans[i];
        const std::string &trigger = file.triggers[s.trigger];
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
        text += i + 1 < spans.size() ? seconds(spans[i + 1].from_ms) : "the end";
        return text + " (" + file.path + (s.line ? ":" + std::to_string(s.line) : "") + ")";
    }

    long long end_of(size_t i) const
    {
        return i + 1 < spans.size() ? spans[i + 1].from_ms : file.end_ms;
    }
};

class led_comparison {
public:
    led_comparison(led_timeline &want, led_timeline &got, const tolerance &t)
        : want_(want), got_(got), t_(t)
    {
    }

    // The first difference, "" when none.
    std::string first_difference(const std::string &led)
    {
        auto &e = want_.spans;
        auto &a = got_.spans;
        // The dark start every LED has is not compared on its own, only
        // when the first change comes.
        size_t i = e.size() > 1 && e[0].line == 0 ? 1 : 0;
        size_t j = a.size() > 1 && a[0].line == 0 ? 1 : 0;
        const std::string indent(led.size() + 2, ' ');
        while (i < e.size() || j < a.size()) {
            const long long phase = i > 0 && e[i - 1].blinks && t_.ms() ? e[i - 1].period_ms : 0;
            if (i < e.size() && j < a.size()) {
                if (same_showing(e[i], a[j], phase)) {
                    ++i, ++j;
                    continue;
                }
                if (const size_t run = fits_beat(want_, i, got_, j, phase)) {
                    ++i, j += run;
                    continue;
                }
                if (const size_t run = fits_beat(got_, j, want_, i, phase)) {
                    ++j, i += run;
                    continue;
                }
            }
            if (j < a.size() && a[j].passing) {
                pass(a, j++);
                continue;
            }
            if (i < e.size() && e[i].passing) {
                pass(e, i++);
                continue;
            }
            if (j >= a.size())
                return led + ": expected " + want_.describe(i) + "\n" + indent +
                       "shown    nothing more: " + got_.describe(a.size() - 1);
            if (i >= e.size())
                return led + ": expected nothing more: " + want_.describe(e.size() - 1) + "\n" +
                       indent + "shown    " + got_.describe(j);
            return led + ": expected " + want_.describe(i) + "\n" + indent + "shown    " +
                   got_.describe(j);
        }
        return "";
    }

private:
    // A moment left out: the change after it starts with it, or the span
    // before it lasts through it.
    static void pass(std::vector<span> &spans, size_t k)
    {
        if (spans[k].joins_next && k + 1 < spans.size()) {
            spans[k + 1].from_ms = spans[k].from_ms;
            spans[k + 1].line = spans[k].line;
        }
    }

    bool same_showing(const span &e, const span &a, long long phase) const
    {
        const long long sampling = want_.sampling_ms + got_.sampling_ms;
        if (e.written || a.written ||
            (t_.ms() == 0 && e.blinks && a.blinks && e.first_rise_ms != a.first_rise_ms))
            return false;
        if (want_.file.triggers[e.trigger] != got_.file.triggers[a.trigger] ||
            e.colour != a.colour || e.blinks != a.blinks ||
            std::llabs(e.from_ms - a.from_ms) > t_.ms() + phase)
            return false;
        if (!e.blinks)
            return true;
        if ((e.second_rise_ms == 0) != (a.second_rise_ms == 0))
            return false;
        return t_.same_duration(e.period_ms, a.period_ms, sampling) &&
               t_.same_duration(e.on_ms, a.on_ms, sampling) &&
               t_.same_duration(e.second_rise_ms, a.second_rise_ms, sampling) &&
               t_.same_duration(e.second_on_ms, a.second_on_ms, sampling);
    }

    // How many of `flashes`' steady spans from `k` on are blink `b` of
    // `blinking` as it goes on: a blink of a few periods on one side may
    // be too short to count as one on the other. 0 when none.
    size_t fits_beat(const led_timeline &blinking, size_t b, const led_timeline &flashes, size_t k,
                     long long phase) const
    {
        const span &blink = blinking.spans[b];
        const std::vector<span> &s = flashes.spans;
        if (!blink.blinks || s[k].blinks || s[k].trigger != blink.trigger ||
            std::llabs(blink.from_ms - s[k].from_ms) > t_.ms() + phase)
            return 0;
        const long long sampling = blinking.sampling_ms + flashes.sampling_ms;
        beat shape;
        shape.intervals = blink.second_rise_ms ? 4 : 2;
        shape.ms = {blink.on_ms, blink.period_ms - blink.on_ms, blink.second_on_ms,
                    blink.period_ms - blink.second_rise_ms - blink.second_on_ms};
        if (shape.intervals == 4)
            shape.ms[1] = blink.second_rise_ms - blink.on_ms;
        const long long blink_end = blinking.end_of(b);
        size_t m = k;
        // Dark first, for less than a period: the phase.
        if (s[m].colour == DARK)
            ++m;
        for (size_t j = 0; m < s.size() && !s[m].blinks && s[m].trigger == blink.trigger &&
                           s[m].colour == (j % 2 ? DARK : blink.colour);
             ++m, j = (j + 1) % shape.intervals) {
            const long long lasts = flashes.end_of(m) - s[m].from_ms, due = shape.ms[j];
            const bool last = m + 1 == s.size() || s[m + 1].trigger != blink.trigger;
            // The first flash may have been lit since the trigger was set.
            const bool lit_as_set = j == 0 && m <= k + 1 && lasts > due && lasts <= due + t_.ms();
            const bool fits = last ? lasts <= due + t_.of_duration(due, sampling)
                                   : t_.same_duration(due, lasts, sampling) || lit_as_set;
            if (!fits)
                return 0;
        }
        // It ends where the blink ends, as far as a period.
        if (m == k || std::llabs(flashes.end_of(m - 1) - blink_end) > t_.ms() + blink.period_ms)
            return 0;
        return m - k;
    }

    led_timeline &want_, &got_;
    const tolerance &t_;
};

std::vector<std::vector<span>> spans_of(const recording &r, const tolerance &t)
{
    std::deque<led_spans> leds;
    for (size_t led = 0; led < r.leds.size(); ++led)
        leds.emplace_back(t, sample_ms(r));
    for (const recorded_change &c : r.changes)
        leds[c.led].add(c);
    std::vector<std::vector<span>> spans;
    for (led_spans &led : leds)
        spans.push_back(std::move(led.finish(r.end_ms)));
    return spans;
}

} // namespace

std::vector<led_difference> diff_recordings(const recording &expected, const recording &actual,
                                            const diff_options &options)
{
    const tolerance t(options);
    auto want = spans_of(expected, t);
    auto got = spans_of(actual, t);
    std::vector<led_difference> report;
    for (size_t led = 0; led < expected.leds.size(); ++led) {
        const std::string &name = expected.leds[led];
        if (!options.only.empty() &&
            std::find(options.only.begin(), options.only.end(), name) == options.only.end())
            continue;
        // Both recordings are of one board: the same LEDs in the same order.
        led_timeline e{expected, want[led], sample_ms(expected)};
        led_timeline a{actual, got[led], sample_ms(actual)};
        std::string difference = led_comparison(e, a, t).first_difference(name);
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
