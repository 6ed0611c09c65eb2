// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/led_spans.h"

#include <climits>

namespace {

// A lamp's channels written one after another by a busy machine: the
// longest an in-between colour lasts in a recording made on the board.
constexpr long long MOMENT_MS = 50;
// The longest a blink's edges are apart: slower changes are steady spans.
constexpr long long BLINK_INTERVAL_MAX_MS = 10000;

// Each channel of `mixed` is that of `from` or of `to`.
bool is_mix(uint32_t mixed, uint32_t from, uint32_t to)
{
    for (const uint32_t mask : {0xff0000U, 0x00ff00U, 0x0000ffU})
        if ((mixed & mask) != (from & mask) && (mixed & mask) != (to & mask))
            return false;
    return true;
}

} // namespace

long long sample_ms(const recording &r)
{
    return r.sample_rate_hz ? (1000 + r.sample_rate_hz - 1) / r.sample_rate_hz : 0;
}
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
led_spans::led_spans(const tolerance &t, long long sample_ms)
    : t_(t), moment_(std::min(t.ms(), std::max(MOMENT_MS, 2 * sample_ms))),
      window_(2 * std::max(t.ms(), moment_) + 1),
      finder_(std::make_unique<span_finder>(t, 2 * sample_ms)), spans_(finder_->spans())
{
}

led_spans::~led_spans() = default;

void led_spans::add(const recorded_change &c)
{
    if (forgotten_)
        return;
    if (c.at_ms != building_.at_ms) {
        if (!given_)
            finder_->push(building_);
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

void led_spans::advance(long long now_ms)
{
    if (forgotten_)
        return;
    if (!given_ && building_.at_ms < now_ms) {
        finder_->push(building_);
        given_ = true;
    }
    finder_->advance(now_ms);
    now_ms_ = now_ms;
    mark_settled();
}

void led_spans::finish(long long end_ms)
{
    finished_ = true;
    if (forgotten_)
        return;
    if (!given_)
        finder_->push(building_);
    given_ = true;
    finder_->finish(end_ms);
    mark_settled();
}

void led_spans::compared(size_t k)
{
    while (k > 2 && settled_ > 2 && spans_[1].from_ms + moment_ < spans_[settled_ - 1].from_ms) {
        spans_.erase(spans_.begin());
        --k;
        --settled_;
        ++dropped_;
    }
}

void led_spans::forget()
{
    forgotten_ = true;
    spans_.clear();
    settled_ = 0;
}

void led_spans::mark_settled()
{
    const long long until = std::min(finder_->settled_until(), given_ ? now_ms_ : building_.at_ms);
    while (settled_ < spans_.size()) {
        const span &s = spans_[settled_];
        // Dark under a trigger may yet be a blink's phase (span_finder).
        const bool may_be_phase = s.colour == DARK && s.trigger != NO_TRIGGER;
        const bool ended = settled_ + 1 < spans_.size() || finished_ ||
                           (!s.blinks && !may_be_phase && finder_->settled_until() == LLONG_MAX);
        if (!ended || (!finished_ && until - s.from_ms < window_))
            return;
        mark_passing(settled_);
        ++settled_;
    }
}

long long led_spans::lasts(size_t k) const
{
    if (k + 1 < spans_.size())
        return spans_[k + 1].from_ms - spans_[k].from_ms;
    return (finished_ ? LLONG_MAX : now_ms_) - spans_[k].from_ms;
}

void led_spans::mark_passing(size_t i)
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

bool led_spans::is_steady_colour(size_t k) const
{
    return !spans_[k].blinks && spans_[k].trigger == NO_TRIGGER;
}

bool led_spans::turned_off(size_t k) const
{
    return spans_[k].colour == DARK && spans_[k].trigger != spans_[k - 1].trigger;
}

bool led_spans::in_between(size_t i) const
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
