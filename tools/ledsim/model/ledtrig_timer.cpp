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

// A new delay restarts the blink.
int store_delay_on(board &b, sim_led &led, std::string_view text)
{
    unsigned long delay;
    const int error = kernel_strtoul(text, 10, delay);
    if (error)
        return error;
    blink_set(led, delay, led.core.blink_delay_off, b.now);
    led.core.blink_delay_on = delay;
    return 0;
}

int store_delay_off(board &b, sim_led &led, std::string_view text)
{
    unsigned long delay;
    const int error = kernel_strtoul(text, 10, delay);
    if (error)
        return error;
    blink_set(led, led.core.blink_delay_on, delay, b.now);
    led.core.blink_delay_off = delay;
    return 0;
}

} // namespace

extern const trigger_ops timer_trigger;
const trigger_ops timer_trigger = {
    "timer",
    {{"delay_on", show_blink_delay_on, store_delay_on, BOARD_SETTING},
     {"delay_off", show_blink_delay_off, store_delay_off, BOARD_SETTING}},
    activate,
    deactivate,
    nullptr};
