// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// A real LED class directory (/sys/class/leds), read and never written.

// The entries of `dir`, sorted by name; false with `problem` when it
// cannot be listed.
bool list_led_dir(const std::string &dir, std::vector<std::string> &names, std::string &problem);

// Opens attribute file `path` for reading as sysfs has it: a regular file
// (a FIFO or a device there would hang or never end a read), never reached
// through a symlink (the kernel's LED directories hold none but `device`
// and `subsystem`), opened without waiting. -1 with `why` ("cannot be
// read: REASON", "is a FIFO, no attribute file") when it is none.
int open_attribute(const std::string &path, std::string &why);

// The text of an open attribute file, read afresh from its start (a sysfs
// file shows its value anew on every read from offset 0), at most a page,
// as a sysfs attribute is; false with `why` when the read fails or the
// file is longer.
bool read_attribute_fd(int fd, std::string &text, std::string &why);

// Opens and reads `path` once, as above.
bool read_attribute_file(const std::string &path, std::string &text, std::string &why);

// A number as an attribute file shows it ("255\n"); false for anything else.
bool parse_attribute_number(const std::string &text, unsigned long &value);

// What a `trigger` file lists: every trigger offered, "none" among them,
// and the active one (shown in brackets), "none" when none is.
struct trigger_list {
    std::vector<std::string> offered;
    std::string active = "none";
};
trigger_list parse_trigger_list(const std::string &text);
