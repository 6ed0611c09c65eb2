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
#include <vector>

namespace {

// Plays a list of brightness and duration pairs on an LED, driven by a timer that run_timer sets
// again for each update. Writing the pattern or the repeat count goes through start, which rewinds
// to the first pair and sets the timer to the next tick. From there run_timer shows the current
// pair and next_step moves on, until the repeat count runs out and no timer is set. All of this
// state lives in the LED's trigger_data, which activate resets.
constexpr size_t MAX_STEPS = 1024;
constexpr unsigned long RAMP_INTERVAL_MS = 50;

struct pattern_step {
    unsigned long brightness;
    unsigned long duration_ms;
};

// struct pattern_trig_data.
struct pattern_data {
    std::vector<pattern_step> steps;
    size_t current = 0;
    size_t next = 0;
    long repeat = 0;
    long last_repeat = -1;
    bool indefinite = true;
    unsigned long elapsed_ms = 0;
};

void next_step(pattern_data &d)
{
    d.current = d.next;
    if (!d.indefinite && d.current == 0)
        --d.repeat;
    d.next = d.next + 1 == d.steps.size() ? 0 : d.next + 1;
    d.elapsed_ms = 0;
}

unsigned long ramp_brightness(const pattern_data &d)
{
    const pattern_step &current = d.steps[d.current];
    const pattern_step &next = d.steps[d.next];
    if (d.elapsed_ms == 0 || current.duration_ms < RAMP_INTERVAL_MS)
        return current.brightness;
    const long span =
        std::labs(static_cast<long>(next.brightness) - static_cast<long>(current.brightness));
    const auto step = static_cast<unsigned long>(static_cast<long>(d.elapsed_ms) * span /
                                                 static_cast<long>(current.duration_ms));
    return next.brightness > current.brightness ? current.brightness + step
                                                : current.brightness - step;
}

void run_timer(sim_led &led, usec now)
{
    pattern_data &d = trigger_data_of<pattern_data>(led);
    led.trigger_timer.reset();
    for (;;) {
        if (!d.indefinite && !d.repeat)
            return;
        const pattern_step &current = d.steps[d.current];
        if (current.brightness == d.steps[d.next].brightness) {
            set_brightness(led, current.brightness);
            led.trigger_timer = ticks_after(now, current.duration_ms);
            if (!d.steps[d.next].duration_ms)
                next_step(d); // a step of no duration is skipped
            next_step(d);
            return;
        }
        if (d.elapsed_ms > current.duration_ms) {
            next_step(d);
            continue;
        }
        set_brightness(led, ramp_brightness(d));
        led.trigger_timer = ticks_after(now, RAMP_INTERVAL_MS);
        d.elapsed_ms += RAMP_INTERVAL_MS;
        return;
    }
}

int start(sim_led &led, usec now)
{
    pattern_data &d = trigger_data_of<pattern_data>(led);
    if (d.steps.empty())
        return 0;
    if (d.steps.size() < 2)
        return -EINVAL;
    d.elapsed_ms = 0;
    d.current = 0;
    d.next = 1;
    led.trigger_timer = now + JIFFY;
    return 0;
}

// The kernel's isspace, which takes Latin-1's no-break space too.
bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || static_cast<unsigned char>(c) == 0xa0;
}

// The kernel's sscanf "%u": blanks, then decimal digits, kept to 32 bits
// as an unsigned int keeps them (whatever overflows is dropped).
bool scan_number(std::string_view text, size_t &at, unsigned long &value)
{
    while (at < text.size() && is_space(text[at]))
        ++at;
    const size_t first = at;
    value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = (value * 10 + static_cast<unsigned long>(text[at] - '0')) & 0xffffffffUL;
    return at > first;
}

// "B MS B MS ...", each brightness within the maximum, at least two pairs.
// Read up to the last byte written, as the kernel reads: a NUL before it
// ends the text there and fails the next pair.
int store_pattern(board &b, sim_led &led, std::string_view text)
{
    pattern_data &d = trigger_data_of<pattern_data>(led);
    led.trigger_timer.reset();
    d.steps.clear();
    size_t at = 0;
    while (at + 1 < text.size() && d.steps.size() < MAX_STEPS) {
        pattern_step step;
        if (!scan_number(text, at, step.brightness) || !scan_number(text, at, step.duration_ms) ||
            step.brightness > led.max_brightness) {
            d.steps.clear();
            return -EINVAL;
        }
        while (at < text.size() && is_space(text[at]))
            ++at;
        d.steps.push_back(step);
    }
    const int error = start(led, b.now);
    if (error)
        d.steps.clear();
    return error;
}

int store_repeat(board &b, sim_led &led, std::string_view text)
{
    long repeat;
    const int error = kernel_strtos32(text, repeat);
    if (error)
        return error;
    if (repeat < -1 || repeat == 0)
        return -EINVAL;
    pattern_data &d = trigger_data_of<pattern_data>(led);
    led.trigger_timer.reset();
    d.last_repeat = d.repeat = repeat;
    d.indefinite = repeat == -1;
    return start(led, b.now);
}

void activate(sim_led &led, usec)
{
    led.trigger_data = pattern_data{};
}

void deactivate(sim_led &led)
{
    led.trigger_timer.reset();
    set_brightness(led, 0);
}

int show_pattern(const board &, const sim_led &led, std::string &text)
{
    text.clear();
    for (const pattern_step &step : trigger_data_of<pattern_data>(led).steps)
        text += std::to_string(step.brightness) + " " + std::to_string(step.duration_ms) + " ";
    if (!text.empty())
        text.back() = '\n';
    return 0;
}

int show_repeat(const board &, const sim_led &led, std::string &text)
{
    text = std::to_string(trigger_data_of<pattern_data>(led).last_repeat) + "\n";
    return 0;
}

} // namespace

extern const trigger_ops pattern_trigger;
const trigger_ops pattern_trigger = {"pattern",
                                     {{"pattern", show_pattern, store_pattern, BOARD_SETTING},
                                      {"repeat", show_repeat, store_repeat, BOARD_SETTING}},
                                     activate,
                                     deactivate,
                                     run_timer};
