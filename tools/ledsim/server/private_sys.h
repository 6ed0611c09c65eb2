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
// Returns 0, or the errno. It allocates nothing, so that a child forked by
// a process with threads may call it.
int enter_user_namespace();

// Why a user namespace could not be made, and how to allow them: the
// words around the error's description, for a forked child to write.
constexpr const char *USERNS_REFUSED = "cannot create a user namespace: ";
constexpr const char *USERNS_ADVICE =
    ".\n"
    "This system does not allow unprivileged user namespaces. Allow them with\n"
    "  sysctl -w kernel.unprivileged_userns_clone=1   (where that setting exists)\n"
    "  sysctl -w user.max_user_namespaces=15000       (where it is 0)\n"
    "  sysctl -w kernel.apparmor_restrict_unprivileged_userns=0   (where AppArmor restricts "
    "them)\n"
    "or run ledsim as root.";
std::string user_namespace_refused(int error);
