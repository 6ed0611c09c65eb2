// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// Where the board appears, as on a device.
constexpr const char *LEDS_DIR = "/sys/class/leds";

// Moves this process into a mount namespace of its own (inside a user
// namespace of its own, with the caller's ids mapped, unless it is root)
// and mounts an empty tmpfs over /sys holding an empty class/leds
// directory. Nothing outside the process sees any of it.
bool enter_private_sys(std::string &problem);

// Moves this process into a new user namespace, its own user and group
// mapped to themselves (root: every id), and a new mount namespace in it.
bool enter_user_namespace(std::string &problem);
