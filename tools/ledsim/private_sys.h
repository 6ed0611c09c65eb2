// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// Where the board appears, as on a device.
constexpr const char *LEDS_DIR = "/sys/class/leds";

// Moves this process into a mount namespace of its own (inside a user
// namespace of its own, with the caller's ids mapped, unless it is root)
// and mounts an empty tmpfs over /sys/class holding an empty leds
// directory. Nothing outside the process sees any of it.
bool enter_private_sys(std::string &problem);
