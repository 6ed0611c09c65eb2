// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_changes.h"
#include "model/panel_layout.h"

#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// What a board description can make a kernel LED do wrong; 0 means the
// operation works.
struct led_faults {
    int open_brightness_errno = 0;
    int write_errno = 0;
    int read_max_brightness_errno = 0;
    std::optional<std::string> max_brightness_text;
};

// The kernel's own state of an LED behind its triggers (struct
// led_classdev's blink fields): all of it starts at zero when the LED is
// registered, and some of it outlives the trigger that set it.
struct led_core_state {
    unsigned long blink_brightness = 0;
    unsigned long new_blink_brightness = 0;
    bool blink_brightness_change = false;
    unsigned long blink_delay_on = 0;
    unsigned long blink_delay_off = 0;
    bool blink_sw = false; // a software blink (or heartbeat) owns the brightness
    bool blink_oneshot = false;
    bool blink_oneshot_stop = false;
    bool blink_invert = false;
    std::optional<usec> blink_timer; // when the core's blink timer runs next
};

struct pattern_step {
    unsigned long brightness;
    unsigned long duration_ms;
};

// The active trigger's own data, made afresh when it is activated.
struct trigger_state {
    std::optional<usec> timer; // when the trigger's own timer runs next
    bool invert = false;       // heartbeat, oneshot
    unsigned heartbeat_phase = 0;
    usec heartbeat_period = 0;
    std::vector<pattern_step> pattern;
    size_t pattern_current = 0;
    size_t pattern_next = 0;
    long pattern_repeat = 0;
    long pattern_last_repeat = -1;
    bool pattern_indefinite = true;
    unsigned long pattern_elapsed_ms = 0;
    bool transient_active = false;
    unsigned long transient_state = 0; // what it shows while active: 0 or LED_FULL
    unsigned long transient_restore = 0;
    unsigned long transient_duration_ms = 0;
};

// One kernel LED ("power:red"): its description and its live state.
struct sim_led {
    std::string name;
    unsigned long max_brightness = 255;
    unsigned long start_brightness = 0;
    std::string start_trigger; // activated when the board starts; empty for none
    bool has_trigger = true;
    led_faults faults;

    bool plugged = true;
    // Changes on every unplug, so that files opened before it stay dead
    // after the LED is plugged back, as kernel files do.
    unsigned generation = 0;
    // Changes whenever a trigger is set or removed: its attribute files go
    // with it, and files held open on them die, as the kernel's do.
    unsigned trigger_generation = 0;
    unsigned long brightness = 0; // what the LED shows now, also during a blink
    std::string trigger;          // empty while no trigger is active
    led_core_state core;
    trigger_state trigger_data;

    // What the LED showed when its listeners last heard of it.
    led_shown reported;
    // The due times of its two timers as last queued on the board.
    std::optional<usec> queued_blink, queued_trigger;
};

// A timer as queued: an entry whose LED's timer no longer has this due
// time is stale, and dropped when it comes to the front.
struct queued_timer {
    usec due;
    size_t led;
    bool trigger; // the trigger's own timer, else the core's blink timer
    bool operator>(const queued_timer &other) const
    {
        if (due != other.due)
            return due > other.due;
        if (led != other.led)
            return led > other.led;
        return trigger > other.trigger;
    }
};

// The LED class files, and those the triggers add (their order is the
// order a directory lists them in).
enum class attribute {
    brightness,
    max_brightness,
    trigger,
    delay_on,
    delay_off,
    invert,
    shot,
    pattern,
    repeat,
    activate,
    duration,
    state,
    MAX
};

struct board {
    std::vector<std::string> triggers; // those offered besides "none"
    std::vector<sim_led> leds;
    panel_layout panel;      // where the lamps sit on the device's face, if described
    usec now = 0;            // how far the board has run
    size_t indexed_leds = 0; // how many of `leds` the index below knows

    // Kept by the functions below: the listeners, the LEDs by name and
    // every pending timer in the order it falls due.
    std::vector<change_listener> listeners;
    std::unordered_map<std::string, size_t> by_name;
    std::priority_queue<queued_timer, std::vector<queued_timer>, std::greater<queued_timer>> timers;
};

// The listener first hears what every LED shows now (cause "board"), then
// every change as it happens: a brightness, a trigger, a plug or unplug.
void add_change_listener(board &b, change_listener listener);

sim_led *find_led(board &b, std::string_view name);
const char *attribute_name(attribute a);
// Whether the LED's directory holds the file now.
bool has_attribute(const sim_led &led, attribute a);
// The file's mode as sysfs gives it (0444, 0644, or 0200 for "shot").
unsigned attribute_mode(attribute a);

// Contents of an attribute file as the kernel shows it, or -errno.
int read_attribute(const board &b, const sim_led &led, attribute a, std::string &text);

// Takes one write as a whole new value at the board's time, as sysfs does
// (at most one page of it); returns the number of bytes taken or -errno.
int write_attribute(board &b, sim_led &led, attribute a, std::string_view bytes);

// Runs the earliest trigger timer due at or before `until`, moving the
// board's time to it (a timer that fell behind the board's time runs late,
// at that time), and returns its LED; when none is due, moves the board's
// time to `until` and returns null.
sim_led *run_next_timer(board &b, usec until);
// When the next trigger timer is due, if any is pending.
std::optional<usec> next_timer(board &b);

// Activity on device trigger `name`: each LED it holds blinks once, on and
// then off for `ms` each, as led_trigger_blink_oneshot does. False when
// the board offers no device trigger of that name.
bool signal_activity(board &b, const std::string &name, unsigned long ms);

void unplug_led(board &b, sim_led &led);
void plug_led(board &b, sim_led &led);
