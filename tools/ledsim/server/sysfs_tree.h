// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_class.h"

#include <string>
#include <utility>
#include <vector>

// The /sys that a board is served as: /sys/class/leds holds a symlink for
// each LED into the device that has it, a platform device "leds" as
// gpio-leds makes it (/sys/devices/platform/leds/leds/NAME); each LED's
// directory holds its files and the device core's device, subsystem,
// power and uevent.
enum class sysfs_kind {
    directory, // above the LEDs: /, /class, /devices...
    class_directory,
    class_link,
    device_directory,
    led_directory,
    attribute_file,
    device_link,
    subsystem_link,
    power_directory,
    device_core_file // uevent and the power directory's files
};

struct sysfs_node {
    sysfs_kind kind = sysfs_kind::directory;
    std::string path; // below /sys, as resolved
    sim_led *led = nullptr;
    const led_attribute *file = nullptr; // of an attribute_file
    std::string core_file;               // of a device_core_file: "uevent", "power/NAME"
};

bool is_directory(sysfs_kind kind);
bool is_link(sysfs_kind kind);

// The node at `path` (below /sys): 0 or -ENOENT.
int resolve_sysfs(board &b, const char *path, sysfs_node &n);
// What a directory lists besides its dot entries, in kernfs's order.
std::vector<std::pair<std::string, sysfs_node>> sysfs_entries(board &b, const sysfs_node &dir);
// Where a link node points, relative to its directory.
std::string sysfs_link_target(const sysfs_node &n);
