// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "model/led_core.h"

#include <climits>

namespace {

// A wait without end (MAX_JIFFY_OFFSET) as a wait beyond any run (eight
// years), which keeps the board's time in range.
constexpr unsigned long long ENDLESS_WAIT_TICKS = 1ULL << 36;
constexpr unsigned long DEFAULT_BLINK_MS = 500;

void set_software_blink(sim_led &led, unsigned long delay_on, unsigned long delay_off, usec now)
{
    led_core_state &core = led.core;
    if (led.brightness)
        core.blink_brightness = led.brightness;
    if (!core.blink_brightness)
        core.blink_brightness = led.max_brightness;
    core.blink_delay_on = delay_on;
    core.blink_delay_off = delay_off;
    if (!delay_on) { // never on
        set_brightness_now(led, 0);
        return;
    }
    if (!delay_off) { // never off
        set_brightness_now(led, core.blink_brightness);
        return;
    }
    core.blink_sw = true;
    core.blink_timer = now + JIFFY;
}

void blink_setup(sim_led &led, unsigned long &delay_on, unsigned long &delay_off, usec now)
{
    if (!delay_on && !delay_off)
        delay_on = delay_off = DEFAULT_BLINK_MS;
    set_software_blink(led, delay_on, delay_off, now);
}

} // namespace

usec ticks_after(usec now, unsigned long ms)
{
    // msecs_to_jiffies takes an unsigned int, and takes one above INT_MAX
    // for a wait without end.
    const auto kept = static_cast<unsigned int>(ms);
    const unsigned long long ticks = kept > INT_MAX ? ENDLESS_WAIT_TICKS : (kept + 3ULL) / 4;
    // A timer due now runs on the next tick, as a kernel timer set to the
    // current jiffy does.
    return now + static_cast<usec>(ticks == 0 ? 1 : ticks) * JIFFY;
}

void set_brightness_now(sim_led &led, unsigned long value)
{
    led.brightness = value < led.max_brightness ? value : led.max_brightness;
}

void set_brightness(sim_led &led, unsigned long value)
{
    if (led.core.blink_sw) {
        if (!value) {
            stop_software_blink(led);
            set_brightness_now(led, 0);
        } else {
            led.core.blink_brightness_change = true;
            led.core.new_blink_brightness = value;
        }
        return;
    }
    set_brightness_now(led, value);
}

void blink_set(sim_led &led, unsigned long &delay_on, unsigned long &delay_off, usec now)
{
    led.core.blink_timer.reset();
    led.core.blink_sw = false;
    led.core.blink_oneshot = false;
    led.core.blink_oneshot_stop = false;
    blink_setup(led, delay_on, delay_off, now);
}

void blink_set_oneshot(sim_led &led, unsigned long &delay_on, unsigned long &delay_off, bool invert,
                       usec now)
{
    if (led.core.blink_oneshot && led.core.blink_timer)
        return; // a shot is under way: this one is absorbed
    led.core.blink_oneshot = true;
    led.core.blink_oneshot_stop = false;
    led.core.blink_invert = invert;
    blink_setup(led, delay_on, delay_off, now);
}

void stop_software_blink(sim_led &led)
{
    led.core.blink_timer.reset();
    led.core.blink_delay_on = 0;
    led.core.blink_delay_off = 0;
    led.core.blink_sw = false;
}

void run_blink_timer(sim_led &led, usec now)
{
    led_core_state &core = led.core;
    core.blink_timer.reset();
    if (!core.blink_delay_on || !core.blink_delay_off) {
        set_brightness_now(led, 0);
        core.blink_sw = false;
        return;
    }
    if (core.blink_oneshot_stop) {
        core.blink_oneshot_stop = false;
        core.blink_sw = false;
        return;
    }
    unsigned long brightness;
    unsigned long delay;
    if (!led.brightness) { // time to light
        if (core.blink_brightness_change) {
            core.blink_brightness_change = false;
            brightness = core.new_blink_brightness;
        } else {
            brightness = core.blink_brightness;
        }
        delay = core.blink_delay_on;
    } else { // remembered, to light again at the same brightness
        core.blink_brightness = led.brightness;
        brightness = 0;
        delay = core.blink_delay_off;
    }
    set_brightness_now(led, brightness);
    // A shot ends after its last edge and one more delay.
    if (core.blink_oneshot && (core.blink_invert ? brightness != 0 : brightness == 0))
        core.blink_oneshot_stop = true;
    core.blink_timer = ticks_after(now, delay);
}
