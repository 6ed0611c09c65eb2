// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "model/led_triggers.h"

#include "model/led_core.h"

namespace {

// Finds a trigger's functions by name and moves an LED from one trigger to the next. set_trigger
// always removes first, so activate starts from cleared trigger_data and an LED set to 0. Both
// steps raise trigger_generation: replacing a trigger adds 2, setting one on an LED without any
// adds 1.
struct named_trigger {
    const char *name;
    const trigger_ops *ops;
};
const named_trigger KERNEL_TRIGGERS[] = {
    {"timer", &timer_trigger},     {"heartbeat", &heartbeat_trigger},
    {"oneshot", &oneshot_trigger}, {"default-on", &default_on_trigger},
    {"pattern", &pattern_trigger}, {"transient", &transient_trigger}};

} // namespace

const trigger_ops &trigger_ops_of(const std::string &name)
{
    for (const named_trigger &t : KERNEL_TRIGGERS) {
        if (name == t.name)
            return *t.ops;
    }
    return device_trigger;
}

void remove_trigger(sim_led &led)
{
    if (led.trigger.empty())
        return;
    const trigger_ops &old = trigger_ops_of(led.trigger);
    stop_software_blink(led);
    // Runs before trigger_data is cleared, because the transient trigger's deactivate still reads
    // its restore brightness from there.
    if (old.deactivate)
        old.deactivate(led);
    led.trigger.clear();
    led.trigger_data = {};
    ++led.trigger_generation;
    set_brightness(led, 0);
}

void set_trigger(sim_led &led, const std::string &name, usec now)
{
    remove_trigger(led);
    led.trigger = name;
    ++led.trigger_generation;
    trigger_ops_of(name).activate(led, now);
}

std::string trigger_list(const board &b, const sim_led &led)
{
    std::string text = led.trigger.empty() ? "[none]" : "none";
    // With timer and heartbeat on the board and heartbeat active: none timer [heartbeat].
    for (const std::string &name : b.triggers)
        text += name == led.trigger ? " [" + name + "]" : " " + name;
    return text + "\n";
}
