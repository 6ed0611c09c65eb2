// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "transient" (ledtrig-transient.c): writing 1 to activate shows state for
// duration milliseconds, then the opposite of state, for good.
#include "model/kstrto.h"
#include "model/led_core.h"
#include "model/led_triggers.h"

#include <cerrno>

namespace {

// set_brightness_now clamps this to the LED's maximum, but state and restore keep the full 255, so
// comparisons with LED_FULL hold on an LED with a lower maximum too.
constexpr unsigned long LED_FULL = 255;

// struct transient_trig_data.
struct transient_data {
    bool active = false;
    unsigned long state = 0; // what it shows while active: 0 or LED_FULL
    // What the LED shows once a run ends or is cancelled; 0 until the first run sets it.
    unsigned long restore = 0;
    unsigned long duration_ms = 0;
};

void activate(sim_led &led, usec)
{
    led.trigger_data = transient_data{};
}

// Needs the trigger data still in place, so it must run before remove_trigger resets it. A restore
// of 255 does not last there, as remove_trigger darkens the LED afterwards.
void deactivate(sim_led &led)
{
    led.trigger_timer.reset();
    set_brightness_now(led, trigger_data_of<transient_data>(led).restore);
}

// Does not set the timer again, so the run ends here. State and duration stay, and another 1
// written to activate repeats the run.
void run_timer(sim_led &led, usec)
{
    transient_data &d = trigger_data_of<transient_data>(led);
    led.trigger_timer.reset();
    d.active = false;
    set_brightness_now(led, d.restore);
}

// activate and state take a decimal 0 or 1, nothing else.
int read_zero_or_one(std::string_view text, unsigned long &value)
{
    const int error = kernel_strtoul(text, 10, value);
    if (error)
        return error;
    return value > 1 ? -EINVAL : 0;
}

int show_activate(const board &, const sim_led &led, std::string &text)
{
    text = trigger_data_of<transient_data>(led).active ? "1\n" : "0\n";
    return 0;
}

// Writes that do not fit the current state succeed and do nothing: 1 during a run (which is not
// extended), 0 while idle, and 1 while the duration is 0.
int store_activate(board &b, sim_led &led, std::string_view text)
{
    unsigned long value;
    const int error = read_zero_or_one(text, value);
    if (error)
        return error;
    transient_data &d = trigger_data_of<transient_data>(led);
    if (!value && d.active) { // cancels the running timer
        led.trigger_timer.reset();
        d.active = false;
        set_brightness_now(led, d.restore);
    } else if (value && !d.active && d.duration_ms) {
        d.active = true;
        set_brightness_now(led, d.state);
        // Derived from state, not from the brightness before the run: with state 0 the LED is dark
        // for the duration and then stays lit. Being fixed here, it is not affected by a state
        // written during the run.
        d.restore = d.state == LED_FULL ? 0 : LED_FULL;
        // Rounded up to whole ticks: 10 ms becomes 3 ticks, 12 ms.
        led.trigger_timer = ticks_after(b.now, d.duration_ms);
    }
    return 0;
}

int show_duration(const board &, const sim_led &led, std::string &text)
{
    text = std::to_string(trigger_data_of<transient_data>(led).duration_ms) + "\n";
    return 0;
}

// Counts from the next activation; a timer already running keeps its end.
int store_duration(board &, sim_led &led, std::string_view text)
{
    unsigned long value;
    const int error = kernel_strtoul(text, 10, value);
    if (!error)
        trigger_data_of<transient_data>(led).duration_ms = value;
    return error;
}

int show_state(const board &, const sim_led &led, std::string &text)
{
    text = trigger_data_of<transient_data>(led).state == LED_FULL ? "1\n" : "0\n";
    return 0;
}

int store_state(board &, sim_led &led, std::string_view text)
{
    unsigned long value;
    const int error = read_zero_or_one(text, value);
    if (error)
        return error;
    trigger_data_of<transient_data>(led).state = value ? LED_FULL : 0;
    return 0;
}

} // namespace

extern const trigger_ops transient_trigger;
// activate is not marked BOARD_SETTING, so a board's settings can prepare duration and state but
// not start a run.
const trigger_ops transient_trigger = {"transient",
                                       {{"activate", show_activate, store_activate},
                                        {"duration", show_duration, store_duration, BOARD_SETTING},
                                        {"state", show_state, store_state, BOARD_SETTING}},
                                       activate,
                                       deactivate,
                                       run_timer};
