// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// A real LED class directory (/sys/class/leds), read and never written.

// The entries of `dir`, sorted by name; false with `problem` when it
// cannot be listed.
bool list_led_dir(const std::string &dir, std::vector<std::string> &names, std::string &problem);

// The whole text of an open attribute file, read afresh from its start (a
// sysfs file shows its value anew on every read from offset 0); false with
// errno set when the read fails.
bool read_attribute_fd(int fd, std::string &text);

// Opens and reads `path` once; false with errno set when either fails.
bool read_attribute_file(const std::string &path, std::string &text);

// A number as an attribute file shows it ("255\n"); false for anything else.
bool parse_attribute_number(const std::string &text, unsigned long &value);

// What a `trigger` file lists: every trigger offered, "none" among them,
// and the active one (shown in brackets), "none" when none is.
struct trigger_list {
    std::vector<std::string> offered;
    std::string active = "none";
};
trigger_list parse_trigger_list(const std::string &text);
