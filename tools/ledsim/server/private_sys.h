// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// Where the board is served: all of /sys, as the LED class's files and
// the devices that hold them are on a device.
constexpr const char *SYS_DIR = "/sys";

// Moves this process into a mount namespace of its own (inside a user
// namespace of its own, with the caller's ids mapped, unless it is root)
// and mounts an empty tmpfs over /sys, so that nothing of the machine's
// shows there should the board not be mounted over it. Nothing outside
// the process sees any of it.
bool enter_private_sys(std::string &problem);

// Moves this process into a new user namespace, its own user and group
// mapped to themselves (root: every id), and a new mount namespace in it.
bool enter_user_namespace(std::string &problem);
