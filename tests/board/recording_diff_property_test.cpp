// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "ledsim diff" at the settings docs/recordings.md gives a sampled device
// (--tolerance 1000 --period-tolerance 30) passes what a correct device
// records and fails every change a person would see. A service is written
// here as what it asks of each LED and when; it is played once as the
// board records it on the virtual clock (the golden), then many times as a
// device sampled on a loaded machine shows it (late by a drift and by each
// call's time, heartbeats beating with the load, sampled at 50 or 100 Hz
// in a random phase, in-between colours while channels are written, dark
// where a trigger is removed), and as a device that behaves otherwise.
#include "timeline/recording.h"
#include "timeline/recording_diff.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t DARK = 0;

enum class ask { colour, none, timer, heartbeat, pattern };

// What a service asks of one LED at `at_ms` of the golden.
struct action {
    long long at_ms = 0;
    std::string led;
    ask kind = ask::colour;
    uint32_t colour = DARK; // written, or blinked in
    long long on_ms = 0, off_ms = 0;
    std::vector<std::pair<uint32_t, long long>> steps; // a pattern's colours, each for ms
    long long stops_at_ms = -1; // a faulty trigger that stops blinking here, dark
    double period_scale = 1;    // a faulty heartbeat that beats this much slower
};

struct service {
    std::string name;
    std::vector<action> actions; // in time order
    long long end_ms;
};

// How the device that plays a service differs from the board's virtual
// clock; the board itself is all zero.
struct device {
    long long drift_ms = 0;        // how late the last event is, growing from 0
    long long jitter_ms = 0;       // a burst of calls starts up to this much later
    long long max_call_ms = 0;     // each call takes 2 ms to this
    long long heartbeat_ms = 1260; // the heartbeat's period, as the load makes it
    long long heartbeat_on_ms = 72;
    long long timer_start_ms = 4; // a timer's first edge after it is set
    long long channel_gap_ms = 0; // between the channels of a colour written
    long long rate_hz = 0;        // 0: recorded on the board
    long long phase_ms = 0;       // the first sample
};

// What an LED shows from `at_ms` on.
struct state {
    long long at_ms;
    uint32_t colour;
    std::string trigger; // "none" when none
    bool by_kernel;
};

// In the demonstration board's order, as its recordings list them.
const std::vector<std::string> LEDS = {"status", "power",   "network",
                                       "tally",  "battery", "recording_top"};
const std::map<std::string, std::string> CHANNELS = {
    {"status", "red/255 green/255 blue/255"},        {"power", "red/255 green/255 blue/255"},
    {"network", "red/255 green/255 blue/255"},       {"battery", "red/255 green/255"},
    {"recording_top", "red/255 green/255 blue/255"}, {"tally", "red/255 green/255 blue/255"}};

class player {
public:
    player(const device &d, unsigned seed) : d_(d), random_(seed) {}

    // What each LED shows while the service runs, and when it ends.
    std::map<std::string, std::vector<state>> play(const service &s, long long &end_ms)
    {
        std::map<std::string, std::vector<state>> shown;
        for (const std::string &led : LEDS)
            shown[led].push_back({0, DARK, "none", false});
        const std::vector<long long> times = times_of(s);
        end_ms =
            std::max(times.back(), s.end_ms + late_by(s.end_ms, s.end_ms)) + pick(0, d_.jitter_ms);
        for (size_t k = 0; k < s.actions.size(); ++k) {
            const long long next = next_on_led(s, k, times, end_ms);
            perform(s.actions[k], times[k], next, shown[s.actions[k].led]);
        }
        for (auto &entry : shown)
            std::stable_sort(entry.second.begin(), entry.second.end(),
                             [](const state &a, const state &b) { return a.at_ms < b.at_ms; });
        return shown;
    }

private:
    long long pick(long long low, long long high)
    {
        return high <= low ? low : std::uniform_int_distribution<long long>(low, high)(random_);
    }
    long long late_by(long long at_ms, long long end_ms) const
    {
        return end_ms ? d_.drift_ms * at_ms / end_ms : 0;
    }

    // When each action lands: the service's calls one after another, a
    // burst (the actions of one golden time) up to the jitter late and
    // never before the burst before it has finished.
    std::vector<long long> times_of(const service &s)
    {
        std::vector<long long> times;
        long long busy_until = 0, burst_ms = -1, clock = 0;
        for (const action &a : s.actions) {
            if (a.at_ms != burst_ms) {
                burst_ms = a.at_ms;
                clock = std::max(busy_until,
                                 a.at_ms + late_by(a.at_ms, s.end_ms) + pick(0, d_.jitter_ms));
            } else {
                clock += d_.max_call_ms ? pick(2, d_.max_call_ms) : 0;
            }
            times.push_back(clock);
            busy_until = clock + (d_.max_call_ms ? 2 : 0);
        }
        return times;
    }

    // When what action `k` starts ends: the LED's next action, or the end.
    static long long next_on_led(const service &s, size_t k, const std::vector<long long> &times,
                                 long long end_ms)
    {
        for (size_t j = k + 1; j < s.actions.size(); ++j)
            if (s.actions[j].led == s.actions[k].led)
                return times[j];
        return end_ms + 1;
    }

    static uint32_t lit(const std::vector<state> &led)
    {
        return led.back().colour;
    }

    // A colour written channel by channel, red first.
    void write(std::vector<state> &led, long long at, uint32_t colour, std::string trigger)
    {
        uint32_t shown = lit(led);
        for (const uint32_t mask : {0xff0000U, 0x00ff00U, 0x0000ffU}) {
            if ((shown & mask) == (colour & mask))
                continue;
            shown = (shown & ~mask) | (colour & mask);
            led.push_back({at, shown, trigger, false});
            at += d_.channel_gap_ms ? pick(0, d_.channel_gap_ms) : 0;
        }
    }

    void perform(const action &a, long long at, long long until, std::vector<state> &led)
    {
        const long long stop = a.stops_at_ms < 0 ? until : std::min(until, at + a.stops_at_ms);
        switch (a.kind) {
        case ask::colour:
            write(led, at, a.colour, led.back().trigger);
            return;
        case ask::none:
            // The kernel turns an LED off as its trigger goes.
            led.push_back({at, DARK, "none", false});
            return;
        case ask::timer: {
            led.push_back({at, DARK, "timer", false});
            for (long long rise = at + d_.timer_start_ms + pick(0, d_.jitter_ms ? 4 : 0);
                 rise < stop; rise += a.on_ms + a.off_ms) {
                led.push_back({rise, a.colour, "timer", true});
                if (rise + a.on_ms < stop)
                    led.push_back({rise + a.on_ms, DARK, "timer", true});
            }
            break;
        }
        case ask::heartbeat: {
            // Lit as it is set; a second flash a quarter period after.
            led.push_back({at, a.colour, "heartbeat", false});
            for (long long beat = at; beat < stop;) {
                const auto period = static_cast<long long>(
                    static_cast<double>(d_.heartbeat_ms + pick(-10, 10) * (d_.jitter_ms > 0)) *
                    a.period_scale);
                for (const long long rise : {beat, beat + period / 4 / 4 * 4}) {
                    if (rise < stop && rise > at)
                        led.push_back({rise, a.colour, "heartbeat", true});
                    if (rise + d_.heartbeat_on_ms < stop)
                        led.push_back({rise + d_.heartbeat_on_ms, DARK, "heartbeat", true});
                }
                beat += period;
            }
            break;
        }
        case ask::pattern: {
            led.push_back({at, a.steps[0].first, "pattern", false});
            for (long long step_at = at, k = 0; step_at < stop; ++k) {
                const auto &step = a.steps[static_cast<size_t>(k) % a.steps.size()];
                if (step_at > at)
                    led.push_back({step_at, step.first, "pattern", true});
                step_at += step.second;
            }
            break;
        }
        }
        if (stop < until)
            led.push_back({stop, DARK, led.back().trigger, true});
    }

    device d_;
    std::mt19937 random_;
};

std::string hex(uint32_t colour)
{
    char text[8];
    snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

std::string header(long long rate_hz)
{
    std::string text =
        std::string("ledsim-recording ") + (rate_hz ? "2" : "1") + "\nboard demo.ini\n";
    if (rate_hz)
        text += "sampled " + std::to_string(rate_hz) + "\n";
    for (const std::string &led : LEDS)
        text += "led " + led + " " + CHANNELS.at(led) + "\n";
    return text;
}

struct line {
    long long at_ms;
    size_t led;
    std::string text;
};

// One LED's changes as lines: its trigger, then its colour, where changed.
void add_lines(std::vector<line> &lines, long long at, size_t led, const state &was,
               const state &is, bool by_kernel)
{
    const std::string prefix = std::to_string(at) + " " + LEDS[led];
    if (is.trigger != was.trigger)
        lines.push_back({at, led, prefix + " trigger " + is.trigger});
    if (is.colour != was.colour)
        lines.push_back(
            {at, led, prefix + " colour " + hex(is.colour) + (by_kernel ? " kernel" : "")});
}

std::string text_of(std::vector<line> &lines, long long rate_hz, long long end_ms)
{
    std::stable_sort(lines.begin(), lines.end(), [](const line &a, const line &b) {
        return a.at_ms != b.at_ms ? a.at_ms < b.at_ms : a.led < b.led;
    });
    std::string text = header(rate_hz);
    for (const line &l : lines)
        text += l.text + "\n";
    return text + "end " + std::to_string(end_ms) + "\n";
}

// As the board records it: every change, those of one LED less than 2 ms
// apart as one.
std::string as_recorded(const std::map<std::string, std::vector<state>> &shown, long long end_ms)
{
    std::vector<line> lines;
    for (size_t led = 0; led < LEDS.size(); ++led) {
        const std::vector<state> &s = shown.at(LEDS[led]);
        state written = s[0];
        for (size_t k = 1; k < s.size();) {
            size_t last = k;
            bool by_kernel = s[k].by_kernel;
            while (last + 1 < s.size() && s[last + 1].at_ms < s[k].at_ms + 2) {
                ++last;
                by_kernel = by_kernel && s[last].by_kernel;
            }
            add_lines(lines, s[k].at_ms, led, written, s[last], by_kernel);
            written = s[last];
            k = last + 1;
        }
    }
    return text_of(lines, 0, end_ms);
}

// As `ledsim sample` records it: what each LED shows at every sample, a
// change under an unchanged trigger as the trigger's own.
std::string as_sampled(const std::map<std::string, std::vector<state>> &shown, long long end_ms,
                       const device &d, std::mt19937 &random)
{
    std::vector<line> lines;
    const long long period = 1000 / d.rate_hz;
    for (size_t led = 0; led < LEDS.size(); ++led) {
        const std::vector<state> &s = shown.at(LEDS[led]);
        state seen = s[0];
        size_t k = 0;
        for (long long at = d.phase_ms; at <= end_ms; at += period) {
            // A read late by a millisecond or two on a busy machine.
            const long long read =
                std::min(end_ms, at + std::uniform_int_distribution<long long>(0, 2)(random));
            while (k + 1 < s.size() && s[k + 1].at_ms <= read)
                ++k;
            if (s[k].colour == seen.colour && s[k].trigger == seen.trigger)
                continue;
            add_lines(lines, read, led, seen, s[k],
                      s[k].trigger == seen.trigger && s[k].trigger != "none");
            seen = s[k];
        }
    }
    return text_of(lines, d.rate_hz, end_ms);
}

action asking(long long at, const std::string &led, ask kind, uint32_t c = DARK)
{
    action a;
    a.at_ms = at;
    a.led = led;
    a.kind = kind;
    a.colour = c;
    return a;
}
action colour(long long at, const std::string &led, uint32_t c)
{
    return asking(at, led, ask::colour, c);
}
action none(long long at, const std::string &led)
{
    return asking(at, led, ask::none);
}
action timer(long long at, const std::string &led, uint32_t c, long long on, long long off)
{
    action a = asking(at, led, ask::timer, c);
    a.on_ms = on;
    a.off_ms = off;
    return a;
}
action heartbeat(long long at, const std::string &led, uint32_t c)
{
    return asking(at, led, ask::heartbeat, c);
}

// examples/host-service: its golden.rec is this service as the board plays it.
service example_service()
{
    return {"the example service",
            {colour(0, "status", 0x00ff00), colour(0, "power", 0x00ff00),
             colour(0, "battery", 0x00ff00), timer(500, "recording_top", 0xff0000, 500, 500),
             heartbeat(3500, "battery", 0xff0000), colour(6500, "status", 0xff0000),
             none(6500, "battery"), colour(6500, "battery", 0xff0000), none(6500, "recording_top"),
             colour(6500, "recording_top", 0xff0000), colour(7500, "status", 0x00ff00),
             heartbeat(7500, "battery", 0xff0000), timer(7500, "recording_top", 0xff0000, 500, 500),
             none(10500, "recording_top")},
            11000};
}

// The actions of a service in time order, as it performs them.
service in_order(service s)
{
    std::stable_sort(s.actions.begin(), s.actions.end(),
                     [](const action &a, const action &b) { return a.at_ms < b.at_ms; });
    return s;
}

std::vector<service> goldens()
{
    action pattern = asking(1000, "tally", ask::pattern);
    pattern.steps = {{0xff0000, 300}, {0x800000, 300}, {DARK, 400}};
    return {
        example_service(),
        {"timers",
         {colour(0, "power", 0x00ff00), timer(1000, "status", 0x0000ff, 100, 100),
          timer(1500, "network", 0xff0000, 250, 750), none(6000, "status"),
          colour(6000, "status", 0xffffff), timer(8000, "power", 0x00ff00, 1000, 1000),
          none(11000, "network"), colour(11500, "status", DARK)},
         13000},
        {"heartbeats",
         {colour(0, "status", 0x0000ff), heartbeat(1000, "battery", 0xff0000),
          heartbeat(2000, "power", 0xffffff), none(6000, "battery"),
          colour(6000, "battery", 0x00ff00), colour(9000, "battery", DARK)},
         11000},
        {"a pattern",
         {colour(0, "status", 0x00ff00), pattern, none(7000, "tally"),
          colour(7000, "tally", 0x0000ff), colour(8500, "tally", DARK)},
         10000},
        in_order({"rapid colour changes",
                  {colour(1000, "status", 0xff0000), colour(1200, "status", 0x00ff00),
                   colour(1400, "status", 0x0000ff), colour(1600, "status", 0xffffff),
                   colour(1800, "status", 0xffff00), colour(2000, "status", 0xff0000),
                   colour(3000, "status", DARK), colour(3200, "status", 0x00ffff),
                   colour(3400, "status", 0xff00ff), colour(3600, "status", 0xff0000),
                   colour(3800, "status", 0x00ff00), colour(5000, "status", DARK),
                   colour(1100, "power", 0xff0000), colour(1400, "power", 0xffff00),
                   colour(1700, "power", 0x00ff00), colour(2000, "power", 0x00ffff),
                   colour(2300, "power", 0x0000ff), colour(4000, "power", DARK)},
                  6000}),
    };
}

// How far a kind of device strays, each a range of milliseconds to pick
// from; `rates` are its sampling rates.
struct device_ranges {
    std::pair<long long, long long> drift, jitter, max_call, heartbeat, channel_gap;
    std::vector<long long> rates;
};

device random_device(const device_ranges &r, std::mt19937 &random)
{
    const auto pick = [&random](long long low, long long high) {
        return std::uniform_int_distribution<long long>(low, high)(random);
    };
    device d;
    d.drift_ms = pick(r.drift.first, r.drift.second);
    d.jitter_ms = pick(r.jitter.first, r.jitter.second);
    d.max_call_ms = pick(r.max_call.first, r.max_call.second);
    d.heartbeat_ms = pick(r.heartbeat.first, r.heartbeat.second);
    d.heartbeat_on_ms = pick(0, 1) ? 70 : 72;
    d.timer_start_ms = pick(1, 8);
    d.channel_gap_ms = pick(r.channel_gap.first, r.channel_gap.second);
    d.rate_hz =
        r.rates.size() == 1
            ? r.rates.front()
            : r.rates[static_cast<size_t>(pick(0, static_cast<long long>(r.rates.size()) - 1))];
    d.phase_ms = pick(0, 1000 / d.rate_hz - 1);
    return d;
}

// A kind of device and the settings the documentation gives for it.
struct profile {
    const char *what;
    device_ranges ranges;
    long long tolerance_ms, period_percent;
};

const profile PROFILES[] = {
    // As a loaded machine runs it: the qemu test's guest, as
    // docs/recordings.md describes it.
    {"a loaded machine, --tolerance 1000 --period-tolerance 30",
     {{0, 300}, {0, 150}, {2, 80}, {1000, 1260}, {0, 10}, {100, 50}},
     1000,
     30},
    // On a quiet machine, sampled at the default rate: what
    // docs/recordings.md holds against a golden with --tolerance 200.
    {"a quiet machine, --tolerance 200",
     {{0, 50}, {0, 40}, {2, 10}, {1230, 1260}, {0, 3}, {100}},
     200,
     10},
};

bool is_trigger(const action &a)
{
    return a.kind == ask::timer || a.kind == ask::heartbeat || a.kind == ask::pattern;
}

// The actions on `a`'s LED after it.
std::vector<size_t> later_on_led(const service &s, size_t k)
{
    std::vector<size_t> later;
    for (size_t j = k + 1; j < s.actions.size(); ++j)
        if (s.actions[j].led == s.actions[k].led)
            later.push_back(j);
    return later;
}

long long lasts(const service &s, size_t k)
{
    const auto later = later_on_led(s, k);
    return (later.empty() ? s.end_ms : s.actions[later[0]].at_ms) - s.actions[k].at_ms;
}

// The colour an LED shows just before action `k`, as far as the writes say.
uint32_t written_before(const service &s, size_t k)
{
    uint32_t c = DARK;
    for (size_t j = 0; j < k; ++j)
        if (s.actions[j].led == s.actions[k].led)
            c = s.actions[j].kind == ask::colour ? s.actions[j].colour : DARK;
    return c;
}

struct change {
    const char *what;
    // Changes one action of `s` and says so; false where none applies.
    std::function<bool(service &, std::mt19937 &)> apply;
};

// One of the actions that `fits`, at random; false when none does.
bool change_one(service &s, std::mt19937 &random, const std::function<bool(size_t)> &fits,
                const std::function<void(service &, size_t)> &make)
{
    std::vector<size_t> candidates;
    for (size_t k = 0; k < s.actions.size(); ++k)
        if (fits(k))
            candidates.push_back(k);
    if (candidates.empty())
        return false;
    make(s, candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random)]);
    return true;
}

std::vector<change> changes()
{
    return {
        {"a blink that stops half way",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r, [&](size_t k) { return is_trigger(s.actions[k]) && lasts(s, k) >= 3000; },
                 [](service &t, size_t k) { t.actions[k].stops_at_ms = lasts(t, k) / 2; });
         }},
        {"a blink that slows",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r, [&](size_t k) { return s.actions[k].kind == ask::timer; },
                 [](service &t, size_t k) {
                     t.actions[k].on_ms *= 2;
                     t.actions[k].off_ms *= 2;
                 });
         }},
        {"a blink that speeds up",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r,
                 [&](size_t k) {
                     return s.actions[k].kind == ask::timer || s.actions[k].kind == ask::heartbeat;
                 },
                 [](service &t, size_t k) {
                     t.actions[k].on_ms /= 2;
                     t.actions[k].off_ms /= 2;
                     t.actions[k].period_scale = 0.5;
                 });
         }},
        {"a blink that dims",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r,
                 [&](size_t k) {
                     return s.actions[k].kind == ask::timer || s.actions[k].kind == ask::heartbeat;
                 },
                 [](service &t, size_t k) {
                     const uint32_t c = t.actions[k].colour;
                     t.actions[k].colour = (c >> 2) & 0x3f3f3f;
                 });
         }},
        {"another colour",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r,
                 [&](size_t k) {
                     const ask kind = s.actions[k].kind;
                     return (kind == ask::colour || kind == ask::timer || kind == ask::heartbeat) &&
                            lasts(s, k) >= 200;
                 },
                 [](service &t, size_t k) {
                     uint32_t c = 0x804020;
                     while (c == t.actions[k].colour || c == written_before(t, k))
                         c += 0x102030;
                     t.actions[k].colour = c;
                 });
         }},
        {"a blink with another time on",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r, [&](size_t k) { return s.actions[k].kind == ask::timer; },
                 [](service &t, size_t k) {
                     // A third, or three times, as long: well past 30 %.
                     action &a = t.actions[k];
                     const long long period = a.on_ms + a.off_ms;
                     a.on_ms = 2 * a.on_ms < period ? 3 * a.on_ms : a.on_ms / 3;
                     a.off_ms = period - a.on_ms;
                 });
         }},
        {"an event dropped",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r,
                 [&](size_t k) {
                     const action &a = s.actions[k];
                     return lasts(s, k) >= 200 &&
                            (is_trigger(a) ||
                             (a.kind == ask::colour && a.colour != written_before(s, k)));
                 },
                 [](service &t, size_t k) {
                     t.actions.erase(t.actions.begin() + static_cast<std::ptrdiff_t>(k));
                 });
         }},
        {"an event added",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r,
                 [&](size_t k) { return s.actions[k].kind == ask::colour && lasts(s, k) >= 1000; },
                 [](service &t, size_t k) {
                     action added = t.actions[k];
                     added.at_ms += lasts(t, k) / 2;
                     added.colour = added.colour == 0xff00ff ? 0x00ffff : 0xff00ff;
                     auto at = std::upper_bound(
                         t.actions.begin(), t.actions.end(), added.at_ms,
                         [](long long ms, const action &a) { return ms < a.at_ms; });
                     t.actions.insert(at, added);
                 });
         }},
        {"an LED that stays lit at the end",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r,
                 [&](size_t k) {
                     const action &a = s.actions[k];
                     return later_on_led(s, k).empty() && a.kind == ask::colour &&
                            a.colour == DARK && written_before(s, k) != DARK;
                 },
                 [](service &t, size_t k) {
                     t.actions.erase(t.actions.begin() + static_cast<std::ptrdiff_t>(k));
                 });
         }},
        {"a colour held 2 s longer",
         [](service &s, std::mt19937 &r) {
             return change_one(
                 s, r,
                 [&](size_t k) {
                     const auto later = later_on_led(s, k);
                     return s.actions[k].kind == ask::colour && !later.empty() &&
                            s.actions[later.back()].at_ms + 2000 < s.end_ms - 500;
                 },
                 [](service &t, size_t k) {
                     for (const size_t j : later_on_led(t, k))
                         t.actions[j].at_ms += 2000;
                     std::stable_sort(
                         t.actions.begin(), t.actions.end(),
                         [](const action &a, const action &b) { return a.at_ms < b.at_ms; });
                 });
         }},
    };
}

class recording_diff_property : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = g_dir_make_tmp("recording-diff-property-XXXXXX", nullptr);
        ASSERT_NE(dir_, nullptr);
    }
    void TearDown() override
    {
        for (const char *name : {"expected.rec", "actual.rec"})
            g_unlink((std::string(dir_) + "/" + name).c_str());
        g_rmdir(dir_);
        g_free(dir_);
    }

    recording read(const char *name, const std::string &text)
    {
        const std::string path = std::string(dir_) + "/" + name;
        // Not g_file_set_contents, whose fsync would take most of the run.
        FILE *f = fopen(path.c_str(), "we");
        EXPECT_NE(f, nullptr);
        if (!f)
            return {};
        EXPECT_EQ(fwrite(text.data(), 1, text.size(), f), text.size());
        fclose(f);
        recording r;
        std::string problem;
        EXPECT_TRUE(read_recording(path.c_str(), r, problem)) << problem << "\n" << text;
        return r;
    }

    // The report of diffing `actual` against `golden`, at the settings the
    // documentation gives the device of `p`.
    std::string diff(const std::string &golden, const std::string &actual, const profile &p)
    {
        diff_options options;
        options.tolerance_ms = p.tolerance_ms;
        options.period_percent = p.period_percent;
        std::string report;
        for (const led_difference &d :
             diff_recordings(read("expected.rec", golden), read("actual.rec", actual), options))
            report += d.text + "\n";
        return report;
    }

    char *dir_ = nullptr;
};

std::string played(const service &s, const device &d, unsigned seed)
{
    player p(d, seed);
    long long end_ms = 0;
    const auto shown = p.play(s, end_ms);
    if (!d.rate_hz)
        return as_recorded(shown, end_ms);
    std::mt19937 random(seed + 1);
    return as_sampled(shown, end_ms, d, random);
}

TEST_F(recording_diff_property, the_board_plays_the_example_as_its_golden_recording)
{
    gchar *golden = nullptr;
    ASSERT_TRUE(g_file_get_contents(EXAMPLE_GOLDEN, &golden, nullptr, nullptr));
    // The golden's own LED lines, for the whole demonstration board.
    std::string text = golden;
    g_free(golden);
    const std::string played_text = played(example_service(), device{}, 0);
    const auto changes_of = [](const std::string &t) { return t.substr(t.find("\n0 ")); };
    EXPECT_EQ(changes_of(played_text), changes_of(text));
}

TEST_F(recording_diff_property, a_correct_device_matches_and_a_changed_one_differs)
{
    const std::vector<change> all = changes();
    std::map<std::string, int> tried;
    for (const profile &p : PROFILES)
        for (const service &golden : goldens()) {
            const std::string expected = played(golden, device{}, 0);
            for (unsigned seed = 1; seed <= 150; ++seed) {
                std::mt19937 random(seed);
                const device d = random_device(p.ranges, random);
                const std::string correct = played(golden, d, seed);
                const std::string correct_report = diff(expected, correct, p);
                EXPECT_EQ(correct_report, "")
                    << p.what << ", " << golden.name << ", seed " << seed << ":\n"
                    << correct;

                service changed = golden;
                const change *made = nullptr;
                for (size_t k = 0; k < all.size() && !made; ++k) {
                    const change &c = all[(seed + k) % all.size()];
                    if (c.apply(changed, random))
                        made = &c;
                }
                ASSERT_NE(made, nullptr) << golden.name;
                ++tried[made->what];
                EXPECT_NE(diff(expected, played(changed, d, seed), p), "")
                    << p.what << ", " << golden.name << ", seed " << seed << ": " << made->what
                    << "\n"
                    << played(changed, d, seed);
            }
        }
    // Every change was made somewhere.
    EXPECT_EQ(tried.size(), all.size());
}

} // namespace
