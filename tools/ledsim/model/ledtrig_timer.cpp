// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "timer" (ledtrig-timer.c): blinks on the core's software blink, with
// delay_on and delay_off in milliseconds.
#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

namespace {

void activate(sim_led &led, usec now)
{
    blink_set(led, led.core.blink_delay_on, led.core.blink_delay_off, now);
}

void deactivate(sim_led &led)
{
    set_brightness(led, 0);
}

int show(const sim_led &led, attribute a, std::string &text)
{
    text = std::to_string(a == attribute::delay_on ? led.core.blink_delay_on
                                                   : led.core.blink_delay_off) +
           "\n";
    return 0;
}

// A new delay restarts the blink.
int store(sim_led &led, attribute a, std::string_view text, usec now)
{
    unsigned long delay;
    const int error = kernel_strtoul(text, 10, delay);
    if (error)
        return error;
    if (a == attribute::delay_on) {
        blink_set(led, delay, led.core.blink_delay_off, now);
        led.core.blink_delay_on = delay;
    } else {
        blink_set(led, led.core.blink_delay_on, delay, now);
        led.core.blink_delay_off = delay;
    }
    return 0;
}

} // namespace

const trigger_ops timer_trigger = {
    {attribute::delay_on, attribute::delay_off}, activate, deactivate, nullptr, show, store};
