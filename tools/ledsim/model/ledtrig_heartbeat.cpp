// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "heartbeat" (ledtrig-heartbeat.c): two short flashes and a pause, over a
// period the kernel derives from the load average; here the period of an
// idle machine (1.26 s).
#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

namespace {

constexpr unsigned long IDLE_PERIOD_MS = 1260;
constexpr unsigned long FLASH_MS = 70;

usec ticks(unsigned long ms)
{
    return ticks_after(0, ms);
}

void run_timer(sim_led &led, usec now)
{
    trigger_state &data = led.trigger_data;
    data.timer.reset();
    if (led.core.blink_brightness_change) {
        led.core.blink_brightness_change = false;
        led.core.blink_brightness = led.core.new_blink_brightness;
    }
    // Phases 0 and 2 flash; the invert attribute swaps lit and dark.
    usec delay;
    bool lit;
    switch (data.heartbeat_phase) {
    case 0:
        data.heartbeat_period = ticks(IDLE_PERIOD_MS);
        delay = ticks(FLASH_MS);
        lit = true;
        break;
    case 1:
        delay = data.heartbeat_period / JIFFY / 4 * JIFFY - ticks(FLASH_MS);
        lit = false;
        break;
    case 2:
        delay = ticks(FLASH_MS);
        lit = true;
        break;
    default:
        delay = data.heartbeat_period - data.heartbeat_period / JIFFY / 4 * JIFFY - ticks(FLASH_MS);
        lit = false;
        break;
    }
    data.heartbeat_phase = (data.heartbeat_phase + 1) % 4;
    set_brightness_now(led, lit != data.invert ? led.core.blink_brightness : 0);
    data.timer = now + delay;
}

void activate(sim_led &led, usec now)
{
    led.trigger_data = {};
    if (!led.core.blink_brightness)
        led.core.blink_brightness = led.max_brightness;
    run_timer(led, now);
    led.core.blink_sw = true;
}

void deactivate(sim_led &led)
{
    led.trigger_data.timer.reset();
    led.core.blink_sw = false;
}

int show(const sim_led &led, attribute, std::string &text)
{
    text = led.trigger_data.invert ? "1\n" : "0\n";
    return 0;
}

int store(sim_led &led, attribute, std::string_view text, usec)
{
    unsigned long value;
    const int error = kernel_strtoul(text, 0, value);
    if (!error)
        led.trigger_data.invert = value != 0;
    return error;
}

} // namespace

const trigger_ops heartbeat_trigger = {{attribute::invert}, activate, deactivate,
                                       run_timer,           show,     store};
