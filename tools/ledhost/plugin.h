// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "led_plugin.h"

#include <stdexcept>
#include <string>

// The plug-in could not be loaded, or lacks entry points.
struct plugin_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The plug-in as a host LED service loads it: dlopen, then all eight entry
// points by name. Unloaded again on destruction.
class plugin {
public:
    // `path` empty: the plug-in built beside this program, else the
    // installed one; a path without a slash names a file in the current
    // directory.
    explicit plugin(const std::string &path);
    ~plugin();
    plugin(const plugin &) = delete;
    plugin &operator=(const plugin &) = delete;

    decltype(&plugin_init) init = nullptr;
    decltype(&plugin_exit) exit = nullptr;
    decltype(&plugin_set_action) set_action = nullptr;
    decltype(&plugin_set_trigger) set_trigger = nullptr;
    decltype(&plugin_set_networkled_mode) set_networkled_mode = nullptr;
    decltype(&plugin_set_global_brightness) set_global_brightness = nullptr;
    decltype(&plugin_get_global_brightness) get_global_brightness = nullptr;
    decltype(&plugin_set_green_powerled_control) set_green_powerled_control = nullptr;

private:
    void *handle = nullptr;
};
