// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "oneshot" (ledtrig-oneshot.c): each write to shot blinks the LED once,
// delay_on lit and delay_off dark (inverted: dark, then lit).
#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

namespace {

void activate(sim_led &led, usec)
{
    led.trigger_data = {};
}

void deactivate(sim_led &led)
{
    set_brightness(led, 0);
}

int show(const sim_led &led, attribute a, std::string &text)
{
    if (a == attribute::invert)
        text = led.trigger_data.invert ? "1\n" : "0\n";
    else
        text = std::to_string(a == attribute::delay_on ? led.core.blink_delay_on
                                                       : led.core.blink_delay_off) +
               "\n";
    return 0;
}

int store(sim_led &led, attribute a, std::string_view text, usec now)
{
    if (a == attribute::shot) { // what is written does not matter
        blink_set_oneshot(led, led.core.blink_delay_on, led.core.blink_delay_off,
                          led.trigger_data.invert, now);
        return 0;
    }
    unsigned long value;
    const int error = kernel_strtoul(text, 0, value);
    if (error)
        return error;
    if (a == attribute::invert) {
        led.trigger_data.invert = value != 0;
        // LED_FULL, clamped to the maximum.
        set_brightness_now(led, led.trigger_data.invert ? 255 : 0);
    } else if (a == attribute::delay_on) {
        led.core.blink_delay_on = value;
    } else {
        led.core.blink_delay_off = value;
    }
    return 0;
}

} // namespace

const trigger_ops oneshot_trigger = {
    {attribute::delay_on, attribute::delay_off, attribute::invert, attribute::shot},
    activate,
    deactivate,
    nullptr,
    show,
    store};
