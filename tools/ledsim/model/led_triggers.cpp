// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "model/led_triggers.h"

#include "model/kstrto.h"
#include "model/led_core.h"

#include <algorithm>
#include <cerrno>

// Each in its own ledtrig_NAME.cpp.
extern const trigger_ops timer_trigger;
extern const trigger_ops heartbeat_trigger;
extern const trigger_ops oneshot_trigger;
extern const trigger_ops default_on_trigger;
extern const trigger_ops pattern_trigger;
extern const trigger_ops transient_trigger;

namespace {

// The trigger table: a kernel trigger is offered once it is listed here.
const trigger_ops *const KERNEL_TRIGGERS[] = {&timer_trigger,   &heartbeat_trigger,
                                              &oneshot_trigger, &default_on_trigger,
                                              &pattern_trigger, &transient_trigger};

bool is_board_setting_in(const std::vector<const char *> &names, std::string_view name)
{
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return name == n; });
}

} // namespace

// Falls back to device_trigger for a name the table lacks, the empty name included, so a caller
// has to test for "no trigger" itself, as remove_trigger does. device_trigger has a null name and
// must stay out of the table, since the loop compares each entry's name as a string.
const trigger_ops &trigger_ops_of(const std::string &name)
{
    for (const trigger_ops *t : KERNEL_TRIGGERS) {
        if (name == t->name)
            return *t;
    }
    return device_trigger;
}

bool is_kernel_trigger_file(std::string_view name)
{
    for (const trigger_ops *t : KERNEL_TRIGGERS) {
        for (const led_attribute &a : t->attributes) {
            if (name == a.name)
                return true;
        }
    }
    return false;
}

const std::vector<const char *> &board_setting_names()
{
    // Built on the first call, then shared. Where triggers declare the same name, the first one
    // fixes its place: timer gives delay_on and delay_off, heartbeat gives invert, oneshot adds
    // nothing new, pattern gives pattern and repeat, transient gives duration and state.
    static const std::vector<const char *> names = [] {
        std::vector<const char *> found;
        for (const trigger_ops *t : KERNEL_TRIGGERS) {
            for (const led_attribute &a : t->attributes) {
                if (a.board_setting && !is_board_setting_in(found, a.name))
                    found.push_back(a.name);
            }
        }
        return found;
    }();
    return names;
}

bool is_board_setting(std::string_view name)
{
    return is_board_setting_in(board_setting_names(), name);
}

void remove_trigger(sim_led &led)
{
    if (led.trigger.empty())
        return;
    const trigger_ops &old = trigger_ops_of(led.trigger);
    // Clears blink_sw first, so that a set_brightness in deactivate acts on the LED directly.
    // deactivate has to run before the data is reset, because transient's reads its restore value
    // there. Darkening comes last and overrides whatever deactivate showed.
    stop_software_blink(led);
    if (old.deactivate)
        old.deactivate(led);
    led.trigger.clear();
    led.trigger_data.reset();
    led.trigger_timer.reset();
    ++led.trigger_generation;
    set_brightness(led, 0);
}

void set_trigger(sim_led &led, const std::string &name, usec now)
{
    // Zeroes the core's delays if a trigger was active, so a switch to timer starts at 500 ms
    // each. It also clears led.trigger, so name must not refer to that string.
    remove_trigger(led);
    led.trigger = name;
    ++led.trigger_generation;
    trigger_ops_of(name).activate(led, now);
}

int show_trigger(const board &b, const sim_led &led, std::string &text)
{
    // With timer active on a board that declares timer and heartbeat, the text is "none [timer]
    // heartbeat".
    text = led.trigger.empty() ? "[none]" : "none";
    for (const std::string &name : b.triggers)
        text += name == led.trigger ? " [" + name + "]" : " " + name;
    text += "\n";
    return 0;
}

int store_trigger(board &b, sim_led &led, std::string_view text)
{
    if (sysfs_equal(text, "none")) {
        remove_trigger(led);
        return 0;
    }
    for (const std::string &name : b.triggers) {
        if (sysfs_equal(text, name)) {
            set_trigger(led, name, b.now);
            return 0;
        }
    }
    // A name the board does not declare leaves the active trigger running, even if the kernel
    // table has it.
    return -EINVAL;
}

int show_blink_delay_on(const board &, const sim_led &led, std::string &text)
{
    text = std::to_string(led.core.blink_delay_on) + "\n";
    return 0;
}

int show_blink_delay_off(const board &, const sim_led &led, std::string &text)
{
    text = std::to_string(led.core.blink_delay_off) + "\n";
    return 0;
}
