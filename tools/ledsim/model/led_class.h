// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_changes.h"
#include "model/panel_layout.h"

#include <any>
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

struct board;
struct sim_led;

// One file of an LED's directory (struct device_attribute): the class's
// own brightness, max_brightness and trigger, or one its active trigger
// declares. A file without a show method cannot be read, one without a
// store method cannot be written, and its mode says so.
struct led_attribute {
    const char *name;
    // The text shown, or -errno.
    int (*show)(const board &b, const sim_led &led, std::string &text);
    // Takes one whole value at the board's time: 0 or -errno.
    int (*store)(board &b, sim_led &led, std::string_view text);
    // A trigger's file whose value a board may start the trigger with, under
    // a key of the file's name (BOARD_SETTING); the others are moments (a
    // shot, a transient's activation).
    bool board_setting = false;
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
    // The active trigger's own data (led_cdev->trigger_data): made by its
    // activate, of a type private to its file, dropped when it goes.
    std::any trigger_data;
    std::optional<usec> trigger_timer; // when the active trigger's own timer runs next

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

// The class's own files.
extern const led_attribute brightness_attribute;
extern const led_attribute max_brightness_attribute;
extern const led_attribute trigger_attribute;

// The file `name` in the LED's directory now, or null.
const led_attribute *find_attribute(const sim_led &led, std::string_view name);
// The files the LED's directory holds now: the class's, then its trigger's.
std::vector<const led_attribute *> attributes_of(const sim_led &led);
// Whether the LED's directory still holds the file: a trigger's files go
// with it.
bool has_attribute(const sim_led &led, const led_attribute &a);
// Whether the file is one a trigger declares, made anew with each trigger.
bool is_trigger_attribute(const led_attribute &a);
// The file's mode as sysfs gives it (0444, 0644, or 0200 for "shot").
unsigned attribute_mode(const led_attribute &a);

// Contents of an attribute file as the kernel shows it, or -errno.
int read_attribute(const board &b, const sim_led &led, const led_attribute &a, std::string &text);

// Takes one write as a whole new value at the board's time, as sysfs does
// (at most one page of it); returns the number of bytes taken or -errno.
// A trigger's starting settings are written here too.
int write_attribute(board &b, sim_led &led, const led_attribute &a, std::string_view bytes);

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
