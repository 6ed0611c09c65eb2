// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The files the driver core gives every device, "uevent" and
// "power/NAME", as they are for an LED's: no device number, no driver, no
// runtime power management.

// What a write to them can change; a new device starts afresh.
struct device_core_state {
    bool runtime_forbidden = false; // power/control "on"
    bool async_suspend = false;     // power/async "enabled"
    unsigned generation = 0;        // the LED's, when set
};

// The names in the power directory.
const std::vector<const char *> &power_file_names();
// Whether `name` ("uevent", "power/control"...) is one of them.
bool is_device_core_file(const std::string &name);
unsigned device_core_file_mode(const std::string &name);
// The file's text, or -errno.
int show_device_core_file(const device_core_state &state, const std::string &name,
                          std::string &text);
// Takes a write: the bytes taken, or -errno. A uevent is taken but not sent.
int store_device_core_file(device_core_state &state, const std::string &name,
                           std::string_view written);
