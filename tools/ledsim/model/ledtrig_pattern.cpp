// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "pattern" (ledtrig-pattern.c): steps through "BRIGHTNESS MS" pairs, a
// step where two neighbours are equal, a ramp (updated every 50 ms) where
// they differ; repeat times (-1: for ever).
#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Plays a list of brightness and duration pairs on an LED, driven by a timer that run_timer sets
// again for each update. Writing the pattern or the repeat count goes through start, which rewinds
// to the first pair and sets the timer to the next tick. From there run_timer shows the current
// pair and next_step moves on, until the repeat count runs out and no timer is set. All of this
// state lives in the LED's trigger_data, which activate resets.
constexpr size_t MAX_STEPS = 1024;
constexpr unsigned long RAMP_INTERVAL_MS = 50;

// Moves to the next pair and wraps after the last. Coming back to pair 0 ends one pass, so a
// repeat of 2 falls to 1 after the first pass and to 0 after the second, which stops run_timer.
void next_step(trigger_state &d)
{
    d.pattern_current = d.pattern_next;
    if (!d.pattern_indefinite && d.pattern_current == 0)
        --d.pattern_repeat;
    d.pattern_next = d.pattern_next + 1 == d.pattern.size() ? 0 : d.pattern_next + 1;
    d.pattern_elapsed_ms = 0;
}

// Goes linearly from the current brightness to the next: from 0 to 100 over 200 ms, 50 ms in gives
// 0 + 50 * 100 / 200 = 25. The early return also keeps a duration of 0 out of the division.
unsigned long ramp_brightness(const trigger_state &d)
{
    const pattern_step &current = d.pattern[d.pattern_current];
    const pattern_step &next = d.pattern[d.pattern_next];
    if (d.pattern_elapsed_ms == 0 || current.duration_ms < RAMP_INTERVAL_MS)
        return current.brightness;
    const long span =
        std::labs(static_cast<long>(next.brightness) - static_cast<long>(current.brightness));
    const auto step = static_cast<unsigned long>(static_cast<long>(d.pattern_elapsed_ms) * span /
                                                 static_cast<long>(current.duration_ms));
    return next.brightness > current.brightness ? current.brightness + step
                                                : current.brightness - step;
}

void run_timer(sim_led &led, usec now)
{
    trigger_state &d = led.trigger_data;
    d.timer.reset();
    for (;;) {
        if (!d.pattern_indefinite && !d.pattern_repeat)
            return;
        const pattern_step &current = d.pattern[d.pattern_current];
        if (current.brightness == d.pattern[d.pattern_next].brightness) {
            set_brightness(led, current.brightness);
            d.timer = ticks_after(now, current.duration_ms);
            // For 255 500 255 0 0 500 0 0 the LED holds 255 for 500 ms, then the two calls
            // together pass the 255 0 pair and land on 0 500.
            if (!d.pattern[d.pattern_next].duration_ms)
                next_step(d); // a step of no duration is skipped
            next_step(d);
            return;
        }
        // A 200 ms ramp still draws at 200, where it reaches the next brightness, and moves on at
        // 250. next_step sets the elapsed time to 0, so the loop goes round at most once more.
        if (d.pattern_elapsed_ms > current.duration_ms) {
            next_step(d);
            continue;
        }
        set_brightness(led, ramp_brightness(d));
        d.timer = ticks_after(now, RAMP_INTERVAL_MS);
        d.pattern_elapsed_ms += RAMP_INTERVAL_MS;
        return;
    }
}

int start(trigger_state &d, usec now)
{
    // Having nothing to play yet is no error, so repeat can be written before the pattern.
    if (d.pattern.empty())
        return 0;
    if (d.pattern.size() < 2)
        return -EINVAL;
    d.pattern_elapsed_ms = 0;
    d.pattern_current = 0;
    d.pattern_next = 1;
    d.timer = now + JIFFY;
    return 0;
}

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// sscanf's "%u": blanks, then decimal digits, kept in 32 bits.
bool scan_number(std::string_view text, size_t &at, unsigned long &value)
{
    while (at < text.size() && is_space(text[at]))
        ++at;
    const size_t first = at;
    unsigned scanned = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        scanned = scanned * 10 + static_cast<unsigned>(text[at] - '0');
    value = scanned;
    return at > first;
}

// "B MS B MS ...", each brightness within the maximum, at least two pairs.
int store_pattern(sim_led &led, std::string_view text, usec now)
{
    trigger_state &d = led.trigger_data;
    // The old pattern goes before the new text is read, so a refused write leaves the LED without
    // a pattern or timer. Empty text succeeds and just stops the playing; pairs past MAX_STEPS are
    // not read.
    d.timer.reset();
    d.pattern.clear();
    size_t at = 0;
    while (at + 1 < text.size() && d.pattern.size() < MAX_STEPS) {
        pattern_step step;
        if (!scan_number(text, at, step.brightness) || !scan_number(text, at, step.duration_ms) ||
            step.brightness > led.max_brightness) {
            d.pattern.clear();
            return -EINVAL;
        }
        while (at < text.size() && is_space(text[at]))
            ++at;
        d.pattern.push_back(step);
    }
    const int error = start(d, now);
    if (error)
        d.pattern.clear();
    return error;
}

int store_repeat(sim_led &led, std::string_view text, usec now)
{
    long repeat;
    const int error = kernel_strtos32(text, repeat);
    if (error)
        return error;
    // Refused before anything changes, so a running pattern plays on.
    if (repeat < -1 || repeat == 0)
        return -EINVAL;
    trigger_state &d = led.trigger_data;
    d.timer.reset();
    d.pattern_last_repeat = d.pattern_repeat = repeat;
    d.pattern_indefinite = repeat == -1;
    return start(d, now);
}

void activate(sim_led &led, usec)
{
    led.trigger_data = {};
}

void deactivate(sim_led &led)
{
    led.trigger_data.timer.reset();
    set_brightness(led, 0);
}

int show(const sim_led &led, attribute a, std::string &text)
{
    const trigger_state &d = led.trigger_data;
    if (a == attribute::repeat) {
        text = std::to_string(d.pattern_last_repeat) + "\n";
        return 0;
    }
    text.clear();
    for (const pattern_step &step : d.pattern)
        text += std::to_string(step.brightness) + " " + std::to_string(step.duration_ms) + " ";
    if (!text.empty())
        text.back() = '\n';
    return 0;
}

int store(sim_led &led, attribute a, std::string_view text, usec now)
{
    return a == attribute::repeat ? store_repeat(led, text, now) : store_pattern(led, text, now);
}

} // namespace

const trigger_ops pattern_trigger = {
    {attribute::pattern, attribute::repeat}, activate, deactivate, run_timer, show, store};
