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

struct heartbeat_data {
    unsigned phase = 0;
    // Set in phase 0 and read in phases 1 and 3, so one cycle keeps one period throughout.
    usec period = 0;
    bool invert = false;
};

// A length of time in whole ticks, taken as the distance from time 0: 70 ms becomes 18 ticks,
// which is 72 ms.
usec ticks(unsigned long ms)
{
    return ticks_after(0, ms);
}

void run_timer(sim_led &led, usec now)
{
    heartbeat_data &data = trigger_data_of<heartbeat_data>(led);
    led.trigger_timer.reset();
    // While blink_sw is set, set_brightness only leaves a non-zero value here; it is taken over at
    // the next phase change.
    if (led.core.blink_brightness_change) {
        led.core.blink_brightness_change = false;
        led.core.blink_brightness = led.core.new_blink_brightness;
    }
    // Phases 0 and 2 flash; the invert attribute swaps lit and dark.
    usec delay;
    bool lit;
    switch (data.phase) {
    case 0:
        data.period = ticks(IDLE_PERIOD_MS);
        delay = ticks(FLASH_MS);
        lit = true;
        break;
    case 1:
        // A quarter of the period less the flash, divided in ticks so that the delay stays a whole
        // number of them: 315 / 4 gives 78 ticks, 312 ms, less 72 ms is 240 ms.
        delay = data.period / JIFFY / 4 * JIFFY - ticks(FLASH_MS);
        lit = false;
        break;
    case 2:
        delay = ticks(FLASH_MS);
        lit = true;
        break;
    default:
        // The rest of the period: 1260 - 312 - 72 = 876 ms. The four phases, 72 + 240 + 72 + 876,
        // add up to 1260 ms again.
        delay = data.period - data.period / JIFFY / 4 * JIFFY - ticks(FLASH_MS);
        lit = false;
        break;
    }
    data.phase = (data.phase + 1) % 4;
    set_brightness_now(led, lit != data.invert ? led.core.blink_brightness : 0);
    led.trigger_timer = now + delay;
}

void activate(sim_led &led, usec now)
{
    led.trigger_data = heartbeat_data{};
    if (!led.core.blink_brightness)
        led.core.blink_brightness = led.max_brightness;
    // Runs phase 0 at once, so the first flash starts without a wait. The data and a non-zero
    // blink brightness have to be in place before this call.
    run_timer(led, now);
    led.core.blink_sw = true;
}

void deactivate(sim_led &led)
{
    led.trigger_timer.reset();
    led.core.blink_sw = false;
}

int show_invert(const board &, const sim_led &led, std::string &text)
{
    text = trigger_data_of<heartbeat_data>(led).invert ? "1\n" : "0\n";
    return 0;
}

// The LED keeps its present state until the next phase applies the new value. Text that fails to
// parse changes nothing.
int store_invert(board &, sim_led &led, std::string_view text)
{
    unsigned long value;
    const int error = kernel_strtoul(text, 0, value);
    if (!error)
        trigger_data_of<heartbeat_data>(led).invert = value != 0;
    return error;
}

} // namespace

extern const trigger_ops heartbeat_trigger;
const trigger_ops heartbeat_trigger = {"heartbeat",
                                       {{"invert", show_invert, store_invert, BOARD_SETTING}},
                                       activate,
                                       deactivate,
                                       run_timer};
