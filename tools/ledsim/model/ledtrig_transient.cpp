// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "transient" (ledtrig-transient.c): writing 1 to activate shows state for
// duration milliseconds, then the opposite of state, for good.
#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

#include <cerrno>

namespace {

// Shows state for a set time and then its opposite, once per start. The files only fill
// trigger_data until 1 is written to activate; store_activate then shows the state, keeps the
// opposite brightness in transient_restore and sets the timer. The end comes from run_timer, from
// writing 0 or from deactivate, and all three show transient_restore.
constexpr unsigned long LED_FULL = 255;

void activate(sim_led &led, usec)
{
    led.trigger_data = {};
}

void deactivate(sim_led &led)
{
    led.trigger_data.timer.reset();
    set_brightness_now(led, led.trigger_data.transient_restore);
}

void run_timer(sim_led &led, usec)
{
    trigger_state &d = led.trigger_data;
    d.timer.reset();
    d.transient_active = false;
    set_brightness_now(led, d.transient_restore);
}

int show(const sim_led &led, attribute a, std::string &text)
{
    const trigger_state &d = led.trigger_data;
    if (a == attribute::activate)
        text = d.transient_active ? "1\n" : "0\n";
    else if (a == attribute::duration)
        text = std::to_string(d.transient_duration_ms) + "\n";
    else
        text = d.transient_state == LED_FULL ? "1\n" : "0\n";
    return 0;
}

// Starts or cancels a run. Writing 1 during a run, 1 with a duration of 0, or 0 without a run
// changes nothing and still succeeds.
int store_activate(trigger_state &d, sim_led &led, unsigned long value, usec now)
{
    if (value > 1)
        return -EINVAL;
    if (!value && d.transient_active) { // cancels the running timer
        d.timer.reset();
        d.transient_active = false;
        set_brightness_now(led, d.transient_restore);
    } else if (value && !d.transient_active && d.transient_duration_ms) {
        d.transient_active = true;
        set_brightness_now(led, d.transient_state);
        // Fixed here, so a state written during the run counts only for the next one. State 1 with
        // duration 500 shows 255 for 500 ms, then 0.
        d.transient_restore = d.transient_state == LED_FULL ? 0 : LED_FULL;
        d.timer = ticks_after(now, d.transient_duration_ms);
    }
    return 0;
}

int store(sim_led &led, attribute a, std::string_view text, usec now)
{
    unsigned long value;
    const int error = kernel_strtoul(text, 10, value);
    if (error)
        return error;
    trigger_state &d = led.trigger_data;
    if (a == attribute::activate)
        return store_activate(d, led, value, now);
    if (a == attribute::duration) {
        d.transient_duration_ms = value;
        return 0;
    }
    if (value > 1)
        return -EINVAL;
    // Kept as a brightness of 0 or 255, which show turns back into 0 or 1.
    d.transient_state = value ? LED_FULL : 0;
    return 0;
}

} // namespace

const trigger_ops transient_trigger = {{attribute::activate, attribute::duration, attribute::state},
                                       activate,
                                       deactivate,
                                       run_timer,
                                       show,
                                       store};
