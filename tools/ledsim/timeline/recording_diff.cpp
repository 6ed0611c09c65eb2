// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The rules this file implements, with an example for each, are in
// docs/recordings.md, "How recordings are compared".
#include "timeline/recording_diff.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <deque>
#include <map>

namespace {

constexpr uint32_t NO_TRIGGER = 0; // recording::triggers[0] is "none"
constexpr uint32_t DARK = 0;
// A lamp's channels written one after another by a busy machine: the
// longest an in-between colour lasts in a recording made on the board.
constexpr long long MOMENT_MS = 50;
// The longest a blink's edges are apart: slower changes are steady spans.
constexpr long long BLINK_INTERVAL_MAX_MS = 10000;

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

    // No point of this LED comes before `now_ms`: what waited for the next
    // is decided as it would be then.
    void advance(long long now_ms)
    {
        // As at the end (finish), an edge may be the tolerance late.
        if (blinking_ && now_ms - t_.ms() - last_.at_ms > due_with_tolerance()) {
            end_blink(now_ms);
            find(false);
        }
        if (!pending_.empty() && now_ms - pending_.back().at_ms > BLINK_INTERVAL_MAX_MS + t_.ms())
            find(true);
    }

    // Every span that starts before this has been given; the last given
    // ends no earlier. LLONG_MAX: none is waiting.
    long long settled_until() const
    {
        if (blinking_)
            return last_.at_ms;
        return pending_.empty() ? LLONG_MAX : pending_.front().at_ms;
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
            pending_.erase(pending_.begin());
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
            if (!p.edge || p.trigger != rise.trigger || p.colour != (j % 2 ? DARK : rise.colour) ||
                p.at_ms - pending_[j - 1].at_ms > BLINK_INTERVAL_MAX_MS)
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
        // Dark under its trigger before its first rise, for at most a
        // period, is its phase: a kernel timer starts where it starts.
        const long long period = period_of(shape);
        if (!out_.empty() && !out_.back().blinks && out_.back().colour == DARK &&
            out_.back().trigger == s.trigger &&
            s.from_ms - out_.back().from_ms <= period + t_.of_duration(period, sampling_ms_)) {
            s.from_ms = out_.back().from_ms;
            s.line = out_.back().line;
            out_.pop_back();
        }
        out_.push_back(s);
        // The second period's points, and the first's, are the blink.
        const size_t taken = 2 * shape.intervals;
        last_ = pending_[taken];
        before_last_ = pending_[taken - 1];
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken + 1));
        next_ = 0;
        std::vector<point> rest;
        rest.swap(pending_);
        for (const point &p : rest)
            push(p);
    }

    bool extends_blink(const point &p)
    {
        const span &blink = out_.back();
        const long long interval = p.at_ms - last_.at_ms;
        if (!p.edge || p.trigger != blink.trigger ||
            p.colour != (next_ % 2 ? blink.colour : DARK) || interval > BLINK_INTERVAL_MAX_MS ||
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
        before_ = last_;
        if (next_ms - last_.at_ms > due_with_tolerance()) {
            before_ = before_last_;
            pending_.insert(pending_.begin(), last_);
        }
    }

    long long due_with_tolerance() const
    {
        const long long due = reference_.ms[next_];
        return due + t_.of_duration(due, sampling_ms_);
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
    // Vectors, not deques: a few elements each, and an empty vector costs
    // nothing on a board of many LEDs.
    std::vector<span> out_;
    std::vector<point> pending_;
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

// The spans of one LED in one recording, given its changes one by one,
// each marked where it is a moment of a change in progress
// (docs/recordings.md). Keeps the spans of about two tolerances (or
// moments) and those of a blink in progress.
class led_spans {
public:
    led_spans(const tolerance &t, long long sample_ms)
        : t_(t), moment_(std::min(t.ms(), std::max(MOMENT_MS, 2 * sample_ms))),
          window_(2 * std::max(t.ms(), moment_) + 1), finder_(t, 2 * sample_ms),
          spans_(finder_.spans())
    {
    }

    void add(const recorded_change &c)
    {
        if (forgotten_)
            return;
        if (c.at_ms != building_.at_ms) {
            if (!given_)
                finder_.push(building_);
            given_ = false;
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

    // The recording has been read up to `now_ms`.
    void advance(long long now_ms)
    {
        if (forgotten_)
            return;
        if (!given_ && building_.at_ms < now_ms) {
            finder_.push(building_);
            given_ = true;
        }
        finder_.advance(now_ms);
        now_ms_ = now_ms;
        mark_settled();
    }

    void finish(long long end_ms)
    {
        finished_ = true;
        if (forgotten_)
            return;
        if (!given_)
            finder_.push(building_);
        given_ = true;
        finder_.finish(end_ms);
        mark_settled();
    }

    std::vector<span> &spans()
    {
        return spans_;
    }
    size_t size() const
    {
        return spans_.size();
    }
    // Spans [0, settled()) are as they stay, marks and all.
    size_t settled() const
    {
        return settled_;
    }
    bool finished() const
    {
        return finished_;
    }
    // Spans before `k` are compared and no longer needed but as the span
    // before the others.
    void compared(size_t k)
    {
        while (k > 2 && settled_ > 2 &&
               spans_[1].from_ms + moment_ < spans_[settled_ - 1].from_ms) {
            spans_.erase(spans_.begin());
            --k;
            --settled_;
            ++dropped_;
        }
    }
    size_t dropped() const
    {
        return dropped_;
    }
    // Nothing more is compared: what comes is not kept.
    void forget()
    {
        forgotten_ = true;
        spans_.clear();
        settled_ = 0;
    }

private:
    // Span `k` is settled when what follows it, as far as its marks look,
    // has been seen: the span after it, and two tolerances (or moments) of
    // time; a blink when it has ended.
    void mark_settled()
    {
        const long long until =
            std::min(finder_.settled_until(), given_ ? now_ms_ : building_.at_ms);
        while (settled_ < spans_.size()) {
            const span &s = spans_[settled_];
            // Dark under a trigger may yet be a blink's phase (span_finder).
            const bool may_be_phase = s.colour == DARK && s.trigger != NO_TRIGGER;
            const bool ended = settled_ + 1 < spans_.size() || finished_ ||
                               (!s.blinks && !may_be_phase && finder_.settled_until() == LLONG_MAX);
            if (!ended || (!finished_ && until - s.from_ms < window_))
                return;
            mark_passing(settled_);
            ++settled_;
        }
    }

    // How long span `k` lasts; at least as long as this, if it is the last.
    long long lasts(size_t k) const
    {
        if (k + 1 < spans_.size())
            return spans_[k + 1].from_ms - spans_[k].from_ms;
        return (finished_ ? LLONG_MAX : now_ms_) - spans_[k].from_ms;
    }

    void mark_passing(size_t i)
    {
        if (i == 0 || i + 1 >= spans_.size())
            return;
        span &s = spans_[i];
        const span &before = spans_[i - 1], &next = spans_[i + 1];
        if (s.blinks || lasts(i) >= t_.ms())
            return;
        const bool dark_as_trigger_changes =
            s.colour == DARK && (before.trigger != s.trigger || next.trigger != s.trigger);
        const bool last_of_trigger =
            s.trigger != NO_TRIGGER && next.trigger != s.trigger && before.trigger == s.trigger;
        const bool written = in_between(i);
        s.passing = dark_as_trigger_changes || last_of_trigger || written;
        s.joins_next = dark_as_trigger_changes || written;
        s.written = written;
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
    // no trigger, in a run of such moments lasting less than a moment,
    // each channel that of the colour before the run or that after.
    bool in_between(size_t i) const
    {
        const auto short_colour = [&](size_t k) {
            return k + 1 < spans_.size() && is_steady_colour(k) && lasts(k) < moment_;
        };
        if (!short_colour(i) || turned_off(i))
            return false;
        size_t first = i, last = i;
        while (first > 1 && short_colour(first - 1) && !turned_off(first - 1) &&
               spans_[first].trigger == spans_[first - 1].trigger)
            --first;
        while (short_colour(last + 1))
            ++last;
        // Where a trigger went as the run began, the write started from dark.
        const bool from_dark = spans_[first - 1].trigger != spans_[first].trigger;
        if (!from_dark && !is_steady_colour(first - 1))
            return false;
        const uint32_t before = from_dark ? DARK : spans_[first - 1].colour;
        const span &after = spans_[last + 1];
        // A return to the colour before (red, off, red) is a flash.
        for (size_t k = first; k <= last; ++k)
            if (spans_[k].colour == before)
                return false;
        return is_steady_colour(last + 1) && after.from_ms - spans_[first].from_ms < moment_ &&
               before != after.colour && is_mix(spans_[i].colour, before, after.colour);
    }

    const tolerance &t_;
    long long moment_, window_;
    span_finder finder_;
    std::vector<span> &spans_;
    point building_; // every LED starts dark
    bool given_ = false;
    long long now_ms_ = 0;
    bool finished_ = false, forgotten_ = false;
    size_t settled_ = 0, dropped_ = 0;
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

// One LED's spans in one recording, as far as it has been read, by their
// index from the LED's first.
class led_timeline {
public:
    led_timeline(const recording &file, const tolerance &t)
        : file_(file), sampling_ms_(sample_ms(file)), spans_(t, sampling_ms_)
    {
    }

    led_spans &spans()
    {
        return spans_;
    }
    const recording &file() const
    {
        return file_;
    }
    long long sampling_ms() const
    {
        return sampling_ms_;
    }

    // Whether span `k` is there, settled.
    bool has(size_t k) const
    {
        return k < spans_.dropped() + spans_.settled();
    }
    // Whether there will never be a span `k`.
    bool never(size_t k) const
    {
        return spans_.finished() && k >= spans_.dropped() + spans_.size();
    }
    span &operator[](size_t k)
    {
        return spans_.spans()[k - spans_.dropped()];
    }
    // Whether span `k`'s end is known.
    bool ends(size_t k) const
    {
        return k + 1 < spans_.dropped() + spans_.size() || spans_.finished();
    }
    long long end_of(size_t k)
    {
        return k + 1 < spans_.dropped() + spans_.size() ? (*this)[k + 1].from_ms : file_.end_ms;
    }

    // "timer blinking #0000ff (blue) every 200 ms, 100 ms on from 0.200 s
    // to 6.100 s (golden.rec:6)"
    std::string describe(size_t k)
    {
        const span &s = (*this)[k];
        const std::string &trigger = file_.triggers[s.trigger];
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
        text += k + 1 < spans_.dropped() + spans_.size() ? seconds(end_of(k)) : "the end";
        return text + " (" + file_.path + (s.line ? ":" + std::to_string(s.line) : "") + ")";
    }

private:
    const recording &file_;
    long long sampling_ms_;
    led_spans spans_;
};

constexpr long WAIT = -1;

// One LED of two recordings compared span by span as they are read.
class led_comparison {
public:
    led_comparison(std::string led, led_timeline &want, led_timeline &got, const tolerance &t)
        : led_(std::move(led)), want_(want), got_(got), t_(t)
    {
    }

    // Compares as far as both have been read; true once decided.
    bool step()
    {
        const auto reporting = [this] { return report_ != report::none; };
        if (decided_)
            return true;
        if (!reporting() && !started_ && !start())
            return false;
        while (!decided_ && !reporting()) {
            if (!compare_next())
                break;
        }
        if (reporting() && describe()) {
            decided_ = true;
            want_.spans().forget();
            got_.spans().forget();
        }
        if (!decided_) {
            want_.spans().compared(i_ - want_.spans().dropped());
            got_.spans().compared(j_ - got_.spans().dropped());
        }
        return decided_;
    }

    const std::string &difference() const
    {
        return difference_;
    }

private:
    enum class report { none, both, nothing_shown, nothing_expected };

    // The dark start every LED has is not compared on its own, only when
    // the first change comes.
    bool start()
    {
        for (led_timeline *side : {&want_, &got_}) {
            if (!side->has(1) && !side->never(1))
                return false;
        }
        i_ = want_.has(1) && want_[0].line == 0 ? 1 : 0;
        j_ = got_.has(1) && got_[0].line == 0 ? 1 : 0;
        started_ = true;
        return true;
    }

    // One step of the walk (docs/recordings.md, rule 9); false to wait.
    bool compare_next()
    {
        const bool e_end = want_.never(i_), a_end = got_.never(j_);
        const bool ei = want_.has(i_), aj = got_.has(j_);
        if (e_end && a_end) {
            decided_ = true;
            return false;
        }
        if ((!ei && !e_end) || (!aj && !a_end))
            return false;
        const long long phase =
            i_ > 0 && want_[i_ - 1].blinks && t_.ms() ? want_[i_ - 1].period_ms : 0;
        if (ei && aj) {
            if (same_showing(want_[i_], got_[j_], phase)) {
                ++i_, ++j_;
                return true;
            }
            const long run = fits_beat(want_, i_, got_, j_, phase);
            if (run == WAIT)
                return false;
            if (run > 0) {
                ++i_, j_ += static_cast<size_t>(run);
                return true;
            }
            const long other = fits_beat(got_, j_, want_, i_, phase);
            if (other == WAIT)
                return false;
            if (other > 0) {
                ++j_, i_ += static_cast<size_t>(other);
                return true;
            }
        }
        if (aj && got_[j_].passing) {
            pass(got_, j_++);
            return true;
        }
        if (ei && want_[i_].passing) {
            pass(want_, i_++);
            return true;
        }
        report_ = a_end ? report::nothing_shown : e_end ? report::nothing_expected : report::both;
        return false;
    }

    // The report, once the ends of its spans are known.
    bool describe()
    {
        const std::string indent(led_.size() + 2, ' ');
        const size_t shown = report_ == report::nothing_shown ? j_ - 1 : j_;
        const size_t expected = report_ == report::nothing_expected ? i_ - 1 : i_;
        if (!want_.ends(expected) || !got_.ends(shown))
            return false;
        if (report_ == report::nothing_shown)
            difference_ = led_ + ": expected " + want_.describe(expected) + "\n" + indent +
                          "shown    nothing more: " + got_.describe(shown);
        else if (report_ == report::nothing_expected)
            difference_ = led_ + ": expected nothing more: " + want_.describe(expected) + "\n" +
                          indent + "shown    " + got_.describe(shown);
        else
            difference_ = led_ + ": expected " + want_.describe(expected) + "\n" + indent +
                          "shown    " + got_.describe(shown);
        return true;
    }

    // A moment left out: the change after it starts with it, or the span
    // before it lasts through it.
    static void pass(led_timeline &side, size_t k)
    {
        if (side[k].joins_next) {
            side[k + 1].from_ms = side[k].from_ms;
            side[k + 1].line = side[k].line;
        }
    }

    bool same_showing(const span &e, const span &a, long long phase) const
    {
        const long long sampling = want_.sampling_ms() + got_.sampling_ms();
        if (e.written || a.written ||
            (t_.ms() == 0 && e.blinks && a.blinks && e.first_rise_ms != a.first_rise_ms))
            return false;
        if (want_.file().triggers[e.trigger] != got_.file().triggers[a.trigger] ||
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
    // `blinking` as it goes on (rule 10): a blink of a few periods on one
    // side may be too short to count as one on the other. 0 when none,
    // WAIT until more is read.
    long fits_beat(led_timeline &blinking, size_t b, led_timeline &flashes, size_t k,
                   long long phase) const
    {
        const span &blink = blinking[b];
        if (!blink.blinks || flashes[k].blinks || flashes[k].trigger != blink.trigger ||
            std::llabs(blink.from_ms - flashes[k].from_ms) > t_.ms() + phase)
            return 0;
        if (!blinking.ends(b))
            return WAIT;
        const long long sampling = blinking.sampling_ms() + flashes.sampling_ms();
        beat shape;
        shape.intervals = blink.second_rise_ms ? 4 : 2;
        shape.ms = {blink.on_ms, blink.period_ms - blink.on_ms, blink.second_on_ms,
                    blink.period_ms - blink.second_rise_ms - blink.second_on_ms};
        if (shape.intervals == 4)
            shape.ms[1] = blink.second_rise_ms - blink.on_ms;
        const long long blink_end = blinking.end_of(b);
        size_t m = k;
        // Dark first, for less than a period: the phase.
        if (flashes[m].colour == DARK)
            ++m;
        for (size_t j = 0;; ++m, j = (j + 1) % shape.intervals) {
            if (!flashes.has(m))
                return flashes.never(m) ? static_cast<long>(m - k) *
                                              fits_end(flashes, k, m, blink_end, blink.period_ms)
                                        : WAIT;
            const span &s = flashes[m];
            if (s.blinks || s.trigger != blink.trigger || s.colour != (j % 2 ? DARK : blink.colour))
                break;
            if (!flashes.ends(m))
                return WAIT;
            const long long lasts = flashes.end_of(m) - s.from_ms, due = shape.ms[j];
            const bool last = flashes.never(m + 1) || flashes[m + 1].trigger != blink.trigger;
            // The first flash may have been lit since the trigger was set.
            const bool lit_as_set = j == 0 && m <= k + 1 && lasts > due && lasts <= due + t_.ms();
            const bool fits = last ? lasts <= due + t_.of_duration(due, sampling)
                                   : t_.same_duration(due, lasts, sampling) || lit_as_set;
            if (!fits)
                return 0;
        }
        return static_cast<long>(m - k) * fits_end(flashes, k, m, blink_end, blink.period_ms);
    }

    // 1 when the run [k, m) ends where the blink ends, as far as a period.
    long fits_end(led_timeline &flashes, size_t k, size_t m, long long blink_end,
                  long long period) const
    {
        return m > k && std::llabs(flashes.end_of(m - 1) - blink_end) <= t_.ms() + period;
    }

    std::string led_;
    led_timeline &want_, &got_;
    const tolerance &t_;
    size_t i_ = 0, j_ = 0;
    bool started_ = false, decided_ = false;
    report report_ = report::none;
    std::string difference_;
};

// Both recordings, LED by LED, as they are read in time order.
class recordings_compared {
public:
    recordings_compared(const recording &expected, const recording &actual,
                        const diff_options &options)
        : t_(options), expected_(expected), actual_(actual)
    {
        for (size_t led = 0; led < expected.leds.size(); ++led) {
            want_.emplace_back(expected, t_);
            got_.emplace_back(actual, t_);
            const std::string &name = expected.leds[led];
            compared_.push_back(options.only.empty() ||
                                std::find(options.only.begin(), options.only.end(), name) !=
                                    options.only.end());
        }
        for (size_t led = 0; led < expected.leds.size(); ++led) {
            comparisons_.emplace_back(expected.leds[led], want_[led], got_[led], t_);
            if (!compared_[led]) {
                want_[led].spans().forget();
                got_[led].spans().forget();
            }
        }
    }

    void add(bool in_expected, const recorded_change &c)
    {
        std::deque<led_timeline> &side = in_expected ? want_ : got_;
        long long &now = in_expected ? expected_now_ : actual_now_;
        if (c.led >= side.size())
            return;
        now = c.at_ms;
        side[c.led].spans().add(c);
        side[c.led].spans().advance(now);
        comparisons_[c.led].step();
        // Now and then every LED, so that one left alone is settled too.
        if (++since_sweep_ == 4096) {
            since_sweep_ = 0;
            for (size_t led = 0; led < want_.size(); ++led) {
                want_[led].spans().advance(expected_now_);
                got_[led].spans().advance(actual_now_);
                comparisons_[led].step();
            }
        }
    }

    std::vector<led_difference> finish()
    {
        std::vector<led_difference> report;
        for (size_t led = 0; led < want_.size(); ++led) {
            want_[led].spans().finish(expected_.end_ms);
            got_[led].spans().finish(actual_.end_ms);
            if (compared_[led] && comparisons_[led].step() &&
                !comparisons_[led].difference().empty())
                report.push_back({expected_.leds[led], comparisons_[led].difference()});
        }
        if (!t_.same_time(expected_.end_ms, actual_.end_ms))
            report.push_back({"", "end: expected the run to end at " + seconds(expected_.end_ms) +
                                      " (" + expected_.path + ":" +
                                      std::to_string(expected_.end_line) + ")\n" +
                                      "     shown    its end at " + seconds(actual_.end_ms) + " (" +
                                      actual_.path + ":" + std::to_string(actual_.end_line) + ")"});
        return report;
    }

private:
    tolerance t_;
    const recording &expected_, &actual_;
    std::deque<led_timeline> want_, got_;
    std::deque<led_comparison> comparisons_;
    std::vector<bool> compared_;
    long long expected_now_ = 0, actual_now_ = 0;
    unsigned since_sweep_ = 0;
};

// Both recordings' changes, the earlier first (the expected one's at a tie).
template <typename next_change>
std::vector<led_difference> compare(const recording &expected, next_change &&next_expected,
                                    const recording &actual, next_change &&next_actual,
                                    const diff_options &options)
{
    recordings_compared run(expected, actual, options);
    recorded_change e, a;
    bool has_e = next_expected(e), has_a = next_actual(a);
    while (has_e || has_a) {
        if (has_e && (!has_a || e.at_ms <= a.at_ms)) {
            run.add(true, e);
            has_e = next_expected(e);
        } else {
            run.add(false, a);
            has_a = next_actual(a);
        }
    }
    return run.finish();
}

} // namespace

std::vector<led_difference> diff_recordings(const recording &expected, const recording &actual,
                                            const diff_options &options)
{
    size_t e = 0, a = 0;
    using next_change = std::function<bool(recorded_change &)>;
    next_change next_expected = [&](recorded_change &c) {
        return e < expected.changes.size() && (c = expected.changes[e++], true);
    };
    next_change next_actual = [&](recorded_change &c) {
        return a < actual.changes.size() && (c = actual.changes[a++], true);
    };
    return compare(expected, std::move(next_expected), actual, std::move(next_actual), options);
}

bool diff_recording_files(recording_reader &expected_file, const recording &expected,
                          recording_reader &actual_file, const recording &actual,
                          const diff_options &options, std::vector<led_difference> &report,
                          std::string &problem)
{
    using next_change = std::function<bool(recorded_change &)>;
    next_change next_expected = [&](recorded_change &c) { return expected_file.next(c, problem); };
    next_change next_actual = [&](recorded_change &c) {
        return problem.empty() && actual_file.next(c, problem);
    };
    report = compare(expected, std::move(next_expected), actual, std::move(next_actual), options);
    return problem.empty();
}
