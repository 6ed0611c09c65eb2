// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

// The kernel's LED core (led-core.c): setting the brightness, and the
// software blink that the timer, oneshot and device triggers run on.

// Debian's kernels tick at 250 Hz; kernel timers count in these ticks.
constexpr usec JIFFY = 4000;

// The time `ms` milliseconds after `now`, rounded up to whole ticks as
// msecs_to_jiffies does (which keeps 32 bits of `ms`); a timer due now
// (0 ms) runs on the next tick, as a kernel timer set to the current jiffy
// does.
usec ticks_after(usec now, unsigned long ms);

// led_set_brightness: during a software blink a non-zero value becomes the
// blink brightness from the next time the LED lights; 0 stops the blink.
void set_brightness(sim_led &led, unsigned long value);
// led_set_brightness_nosleep: shows the value (clamped) at once.
void set_brightness_now(sim_led &led, unsigned long value);

// led_blink_set and led_blink_set_oneshot. Both delays 0 means 500 ms
// each, and that is written back through the references, as the kernel
// writes it through its pointers.
void blink_set(sim_led &led, unsigned long &delay_on, unsigned long &delay_off, usec now);
void blink_set_oneshot(sim_led &led, unsigned long &delay_on, unsigned long &delay_off, bool invert,
                       usec now);
void stop_software_blink(sim_led &led);

// The blink timer's edge (led_timer_function).
void run_blink_timer(sim_led &led, usec now);
