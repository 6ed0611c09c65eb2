// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// "default-on" (ledtrig-default-on.c) lights the LED fully, and device
// triggers (any other name a board declares) hold it dark until activity
// is signalled (led_trigger_blink_oneshot).
#include "model/led_core.h"
#include "model/led_triggers.h"

namespace {

void light_fully(sim_led &led, usec)
{
    set_brightness_now(led, led.max_brightness);
}

// A trigger without an activate method shows its last event's brightness,
// and no event has been sent.
void darken(sim_led &led, usec)
{
    set_brightness(led, 0);
}

} // namespace

extern const trigger_ops default_on_trigger;
const trigger_ops default_on_trigger = {"default-on", {}, light_fully, nullptr, nullptr};
const trigger_ops device_trigger = {nullptr, {}, darken, nullptr, nullptr};
