// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// The walk of two recordings' spans, the reports and the end: rules 9 to
// 12 of docs/recordings.md ("How recordings are compared"), where each has
// an example; led_spans.cpp cuts the spans (rules 1 to 8).
#include "timeline/recording_diff.h"

#include "timeline/led_spans.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <deque>
#include <map>

namespace {

// Null for a colour without a name here; colour_text then gives the hex digits alone.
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

// Three digits after the point, zeros kept: 6100 ms is "6.100 s" and 45 ms is "0.045 s".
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
    // sampling_ms_ is declared before spans_ and so is set first; spans_ is built from it.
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
        // `k` goes on counting spans that have been dropped, so an index keeps its meaning while
        // memory is freed. With 3 dropped and 2 settled, span 4 is there and span 5 is not.
        return k < spans_.dropped() + spans_.settled();
    }
    // Whether there will never be a span `k`.
    bool never(size_t k) const
    {
        // Needs the recording to be finished: before that, a further change could still add the
        // span.
        return spans_.finished() && k >= spans_.dropped() + spans_.size();
    }
    span &operator[](size_t k)
    {
        // `k` must not be below dropped(): the subtraction is unsigned and would wrap to a huge
        // index.
        return spans_.spans()[k - spans_.dropped()];
    }
    // Whether span `k`'s end is known.
    bool ends(size_t k) const
    {
        // A span ends where the next one starts, so it is enough that the next exists, settled or
        // not. The last one ends with the recording.
        return k + 1 < spans_.dropped() + spans_.size() || spans_.finished();
    }
    long long end_of(size_t k)
    {
        // For the last span this is the recording's end, which is right only once the end line has
        // been read; check `ends` first.
        return k + 1 < spans_.dropped() + spans_.size() ? (*this)[k + 1].from_ms : file_.end_ms;
    }

    // "timer blinking #0000ff (blue) every 200 ms, 100 ms on from 0.200 s
    // to 6.100 s (golden.rec:6)"
    std::string describe(size_t k)
    {
        const span &s = (*this)[k];
        const std::string &trigger = file_.triggers[s.trigger];
        std::string text;
        // A nonzero second_rise_ms marks a blink with two flashes in each period.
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

// A result of fits_beat beside its counts: 0 says that nothing fits, a positive number how many
// spans do, and this that it cannot be told yet.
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
        // Once a difference is found the walk is over, and later calls only try to finish its
        // report.
        if (!reporting() && !started_ && !start())
            return false;
        // Left in three ways: both sides ended alike, a difference was found, or a side has to be
        // read further.
        while (!decided_ && !reporting()) {
            if (!compare_next())
                break;
        }
        // The text gives the ends of the spans it names, so a found difference may have to wait
        // for more changes. Each later call tries again.
        if (reporting() && describe()) {
            decided_ = true;
            // Only after the text is made, since `describe` reads these spans.
            want_.spans().forget();
            got_.spans().forget();
        }
        if (!decided_) {
            // i_ and j_ count from the LED's first span, while this takes a count among those
            // still held. The walk still reads the spans at i_ - 1 and j_ - 1, for the phase and
            // for reports, so those must stay readable.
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
        // Waits until each side either has a second span or is known never to get one; only then
        // is it clear whether its first is followed by a change.
        for (led_timeline *side : {&want_, &got_}) {
            if (!side->has(1) && !side->never(1))
                return false;
        }
        // A first span without a line of its own is passed over if another follows. An LED that
        // never changes keeps it, so there is still something to compare.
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
        // Both ran out together without a difference: decided, with difference_ left empty.
        if (e_end && a_end) {
            decided_ = true;
            return false;
        }
        // A side that has no settled span here but may still get one could change the outcome, so
        // nothing is concluded yet.
        if ((!ei && !e_end) || (!aj && !a_end))
            return false;
        // After a blink, the next span may start earlier or later by up to one period, as the two
        // sides need not blink in step. With a 200 ms period and 50 ms of tolerance, starts up to
        // 250 ms apart still match. A tolerance of 0 allows no such shift.
        const long long phase =
            i_ > 0 && want_[i_ - 1].blinks && t_.ms() ? want_[i_ - 1].period_ms : 0;
        if (ei && aj) {
            if (same_showing(want_[i_], got_[j_], phase)) {
                ++i_, ++j_;
                return true;
            }
            // One side may have a blink where the other has separate flashes. This is tried both
            // ways round, and a fit moves one side by one span and the other by the whole run.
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
        // Tried only after every match has failed, so a passing moment that both sides show is
        // compared like any other span. Leaving it out moves one side only, and the other's span
        // is tried again against what follows.
        if (aj && got_[j_].passing) {
            pass(got_, j_++);
            return true;
        }
        if (ei && want_[i_].passing) {
            pass(want_, i_++);
            return true;
        }
        // If one side has run out, the report says so; otherwise it sets the two spans that differ
        // against each other.
        report_ = a_end ? report::nothing_shown : e_end ? report::nothing_expected : report::both;
        return false;
    }

    // The report, once the ends of its spans are known.
    bool describe()
    {
        // Puts "shown" under "expected": the name plus the two characters of ": ", so 7 spaces for
        // "power".
        const std::string indent(led_.size() + 2, ' ');
        // The side that ran out has no span at its index, so its last one, a step back, is named
        // instead.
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
        // If red passes at 1.000 s and blue follows at 1.010 s, blue then counts from 1.000 s and
        // is reported with red's line. Without joins_next nothing is changed, and the moment is
        // merely stepped over.
        if (side[k].joins_next) {
            side[k + 1].from_ms = side[k].from_ms;
            side[k + 1].line = side[k].line;
        }
    }

    bool same_showing(const span &e, const span &a, long long phase) const
    {
        // Each recording may be off by its own sampling, so both are allowed for in the durations.
        const long long sampling = want_.sampling_ms() + got_.sampling_ms();
        if (e.written || a.written ||
            (t_.ms() == 0 && e.blinks && a.blinks && e.first_rise_ms != a.first_rise_ms))
            return false;
        // Triggers are compared by name, as each recording numbers them in its own order of first
        // use.
        if (want_.file().triggers[e.trigger] != got_.file().triggers[a.trigger] ||
            e.colour != a.colour || e.blinks != a.blinks ||
            std::llabs(e.from_ms - a.from_ms) > t_.ms() + phase)
            return false;
        if (!e.blinks)
            return true;
        // One flash a period never matches two, however large the tolerance.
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
        // The run is measured against the blink's end, so that has to be known before any fit can
        // be given.
        if (!blinking.ends(b))
            return WAIT;
        const long long sampling = blinking.sampling_ms() + flashes.sampling_ms();
        beat shape;
        shape.intervals = blink.second_rise_ms ? 4 : 2;
        // The lengths of one period, lit and dark in turn. On for 100 ms of 200 gives 100, 100. On
        // for 50 ms, again after 200 for 50, in a period of 1000, gives 50, 150, 50, 750, once the
        // second entry is set below.
        shape.ms = {blink.on_ms, blink.period_ms - blink.on_ms, blink.second_on_ms,
                    blink.period_ms - blink.second_rise_ms - blink.second_on_ms};
        if (shape.intervals == 4)
            shape.ms[1] = blink.second_rise_ms - blink.on_ms;
        const long long blink_end = blinking.end_of(b);
        size_t m = k;
        // Dark first, for less than a period: the phase.
        if (flashes[m].colour == DARK)
            ++m;
        // `j` is the place within the period: even ones are lit, odd ones dark. It starts at the
        // first lit interval, whether or not a dark span was passed over.
        for (size_t j = 0;; ++m, j = (j + 1) % shape.intervals) {
            // With no span left to read, the run ends here for good if none will come. The count
            // is multiplied by fits_end, 1 or 0, so a run that stops in the wrong place counts as
            // no fit.
            if (!flashes.has(m))
                return flashes.never(m) ? static_cast<long>(m - k) *
                                              fits_end(flashes, k, m, blink_end, blink.period_ms)
                                        : WAIT;
            const span &s = flashes[m];
            // A span of another kind ends the run without refusing it: whether it went on long
            // enough is judged after the loop.
            if (s.blinks || s.trigger != blink.trigger || s.colour != (j % 2 ? DARK : blink.colour))
                break;
            if (!flashes.ends(m))
                return WAIT;
            const long long lasts = flashes.end_of(m) - s.from_ms, due = shape.ms[j];
            // `ends` has held for span m, so span m + 1 is either there to read or will never
            // come.
            const bool last = flashes.never(m + 1) || flashes[m + 1].trigger != blink.trigger;
            // The first flash may have been lit since the trigger was set.
            const bool lit_as_set = j == 0 && m <= k + 1 && lasts > due && lasts <= due + t_.ms();
            // The last span may be cut short, as when the trigger goes in the middle of a flash:
            // with 100 ms due, 40 will do, and only too long is wrong. Those before it must fit
            // both ways.
            const bool fits = last ? lasts <= due + t_.of_duration(due, sampling)
                                   : t_.same_duration(due, lasts, sampling) || lit_as_set;
            // A wrong length inside the run refuses all of it, unlike the break above.
            if (!fits)
                return 0;
        }
        return static_cast<long>(m - k) * fits_end(flashes, k, m, blink_end, blink.period_ms);
    }

    // 1 when the run [k, m) ends where the blink ends, as far as a period.
    long fits_end(led_timeline &flashes, size_t k, size_t m, long long blink_end,
                  long long period) const
    {
        // For a blink that ends at 6100 ms, with 200 ms periods and 50 ms of tolerance, the run
        // may end from 5850 to 6350 ms. An empty run never fits.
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
        // LEDs are paired by their index, not by name, so both recordings must list the same LEDs
        // in the same order. The ones left out by `only` get timelines too, to keep the indexes
        // right.
        for (size_t led = 0; led < expected.leds.size(); ++led) {
            want_.emplace_back(expected, t_);
            got_.emplace_back(actual, t_);
            const std::string &name = expected.leds[led];
            compared_.push_back(options.only.empty() ||
                                std::find(options.only.begin(), options.only.end(), name) !=
                                    options.only.end());
        }
        // A loop of its own, after the timelines are all made: the comparisons keep references to
        // them, and want_ and got_ do not grow any more.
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
        // Both sides have as many timelines as the expected recording has LEDs; a change of an LED
        // beyond them is ignored.
        if (c.led >= side.size())
            return;
        now = c.at_ms;
        side[c.led].spans().add(c);
        // After the change is added, the LED's clock is moved to its time, and the comparison goes
        // as far as that allows.
        side[c.led].spans().advance(now);
        comparisons_[c.led].step();
        // Now and then every LED, so that one left alone is settled too.
        if (++since_sweep_ == 4096) {
            since_sweep_ = 0;
            for (size_t led = 0; led < want_.size(); ++led) {
                // Each side has its own clock, the time of its latest change, as one may have been
                // read further than the other.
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
            // Both sides are closed before the last step, so that no span's end is left open and a
            // report that waited for one can be made. The end times must have been read by now.
            want_[led].spans().finish(expected_.end_ms);
            got_[led].spans().finish(actual_.end_ms);
            if (compared_[led] && comparisons_[led].step() &&
                !comparisons_[led].difference().empty())
                report.push_back({expected_.leds[led], comparisons_[led].difference()});
        }
        // The end of the run belongs to no LED, so its entry has an empty name and comes after
        // those of the LEDs.
        if (!t_.same_time(expected_.end_ms, actual_.end_ms))
            report.push_back({"", "end: expected the run to end at " + seconds(expected_.end_ms) +
                                      " (" + expected_.path + ":" +
                                      std::to_string(expected_.end_line) + ")\n" +
                                      "     shown    its end at " + seconds(actual_.end_ms) + " (" +
                                      actual_.path + ":" + std::to_string(actual_.end_line) + ")"});
        return report;
    }

private:
    // Declared first, so that it exists before the timelines and comparisons that are given it,
    // and outlives them.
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
    // One change is held from each side, so that the earlier can be chosen. Changes at 0 and 120
    // against 0 and 130 are added as expected 0, actual 0, expected 120, actual 130. Keeping the
    // sides in step lets comparisons be decided early, with few spans held.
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
        // The comma takes the change and then gives true; at the end of the list `c` is left as it
        // was.
        return e < expected.changes.size() && (c = expected.changes[e++], true);
    };
    next_change next_actual = [&](recorded_change &c) {
        return a < actual.changes.size() && (c = actual.changes[a++], true);
    };
    return compare(expected, std::move(next_expected), actual, std::move(next_actual), options);
}

// `expected` and `actual` must be the recordings that the two readers fill, with `header` already
// called on both: the LEDs and sample rates are used before the first change is asked for, and the
// trigger names and end times as reading goes on.
bool diff_recording_files(recording_reader &expected_file, const recording &expected,
                          recording_reader &actual_file, const recording &actual,
                          const diff_options &options, std::vector<led_difference> &report,
                          std::string &problem)
{
    using next_change = std::function<bool(recorded_change &)>;
    next_change next_expected = [&](recorded_change &c) { return expected_file.next(c, problem); };
    next_change next_actual = [&](recorded_change &c) {
        // Once the expected file has failed, the other is not read further, so that the first
        // problem is not overwritten.
        return problem.empty() && actual_file.next(c, problem);
    };
    // Filled in even if reading failed halfway; it means something only when true is returned.
    report = compare(expected, std::move(next_expected), actual, std::move(next_actual), options);
    return problem.empty();
}
