// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <string>

// What "ledsim leds" and "ledsim check --json" say of a board description.

// A table, one line a kernel LED under its lamp: the lamp, its channel,
// the kernel LED, its maximum, its starting brightness and trigger ("-"
// without trigger files); then the triggers the board offers.
std::string leds_text(const board &b);

// The same as one JSON object: "board", "triggers", and "leds", each lamp
// with its "channels" ("colour" null for a lamp of one kernel LED not named
// for a colour, "trigger" null without trigger files).
std::string leds_json(const std::string &path, const board &b);

// {"board", "valid": true, "kernel_leds", "lamps", "triggers"}, or
// {"board", "valid": false, "problem"} when `b` is null.
std::string check_json(const std::string &path, const board *b, const std::string &problem);
