// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "oneshot" (ledtrig-oneshot.c): each write to shot blinks the LED once,
// delay_on lit and delay_off dark (inverted: dark, then lit).
#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

namespace {

struct oneshot_data {
    bool invert = false;
};

// The delays live in the core, not in this data. If they are still 0 at the first shot, that shot
// sets both to 500 ms.
void activate(sim_led &led, usec)
{
    led.trigger_data = oneshot_data{};
}

void deactivate(sim_led &led)
{
    set_brightness(led, 0);
}

// Stores without restarting anything, unlike the timer trigger. A shot under way reads the delays
// at its next edge, and a 0 found there ends it with the LED dark.
int store_delay(std::string_view text, unsigned long &delay)
{
    unsigned long value;
    const int error = kernel_strtoul(text, 0, value);
    if (!error)
        delay = value;
    return error;
}

int store_delay_on(board &, sim_led &led, std::string_view text)
{
    return store_delay(text, led.core.blink_delay_on);
}

int store_delay_off(board &, sim_led &led, std::string_view text)
{
    return store_delay(text, led.core.blink_delay_off);
}

int show_invert(const board &, const sim_led &led, std::string &text)
{
    text = trigger_data_of<oneshot_data>(led).invert ? "1\n" : "0\n";
    return 0;
}

// Shows the new resting state at once: lit when inverted, dark otherwise. A shot under way keeps
// the direction it was started with, since the core copies invert only when it accepts a shot.
int store_invert(board &, sim_led &led, std::string_view text)
{
    unsigned long value;
    const int error = kernel_strtoul(text, 0, value);
    if (error)
        return error;
    const bool invert = trigger_data_of<oneshot_data>(led).invert = value != 0;
    // LED_FULL, clamped to the maximum.
    set_brightness_now(led, invert ? 255 : 0);
    return 0;
}

// What is written does not matter.
int store_shot(board &b, sim_led &led, std::string_view)
{
    // The core's own delays go in by reference, so the 500 ms default is written back and shows in
    // the delay files. With 100 and 200 ms the LED lights after one tick (4 ms), goes dark at 104
    // ms and the shot ends at 304 ms; shots written before that are absorbed.
    blink_set_oneshot(led, led.core.blink_delay_on, led.core.blink_delay_off,
                      trigger_data_of<oneshot_data>(led).invert, b.now);
    return 0;
}

} // namespace

extern const trigger_ops oneshot_trigger;
const trigger_ops oneshot_trigger = {
    "oneshot",
    {{"delay_on", show_blink_delay_on, store_delay_on, BOARD_SETTING},
     {"delay_off", show_blink_delay_off, store_delay_off, BOARD_SETTING},
     {"invert", show_invert, store_invert, BOARD_SETTING},
     {"shot", nullptr, store_shot}},
    activate,
    deactivate,
    nullptr};
