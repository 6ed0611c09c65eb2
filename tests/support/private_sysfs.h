// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <optional>
#include <string>

// A private /sys/class/leds: a tmpfs over /sys in a user and mount
// namespace of this process alone, so that the plug-in as shipped finds the
// board its caller chose. Quicker than umockdev's directory on disk, where
// every synchronous write of the plug-in waits for the disk.

// What stands where an attribute file should be.
enum class file_kind : unsigned char {
    regular,   // a plain file
    absent,    // nothing: open and stat fail with ENOENT
    directory, // stat works, open for writing and read fail with EISDIR
    dev_full,  // a link to /dev/full: writes fail with ENOSPC, reads give NULs
};

struct kernel_led_files {
    file_kind brightness = file_kind::regular;
    file_kind trigger = file_kind::regular;
    file_kind max_brightness = file_kind::regular;
    std::string max_text = "255\n";
};

// The names of records 0 to 20, as the host expects them.
extern const char *const record_names[21];
extern const char *const channel_names[3];

// By record index (0 to 20) and channel (0 red, 1 green, 2 blue): the kernel
// LED that stands there, if any.
struct board_layout {
    std::optional<kernel_led_files> files[21][3];

    // Plain files for the channels "r", "g", "b" named in `channels` of the
    // LED `name`.
    board_layout &add_led(const std::string &name, const std::string &channels = "rgb");
    // Every channel of every LED: 63 channels.
    static board_layout full();
};

// Enters the namespace and mounts the tmpfs, once; call it while the process
// has a single thread. Aborts when the system refuses.
void enter_private_sysfs();

// Replaces whatever board stood in /sys/class/leds by `layout`. Nothing may
// hold a file of the old board open.
void build_board(const board_layout &layout);

// "/sys/class/leds/power:red/brightness"
std::string attribute_path(int record, int channel, const char *attribute);
