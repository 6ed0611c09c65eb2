// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;

// A fake LED class under umockdev's preload: kernel LEDs are added by name
// ("power:red"), faults are made in place of their files, and what the
// plug-in wrote is read back through the files' real paths.
class fake_board {
public:
    fake_board();
    ~fake_board();
    fake_board(const fake_board &) = delete;
    fake_board &operator=(const fake_board &) = delete;

    // One kernel LED with the given max_brightness text.
    fake_board &add(const std::string &kernel_led, const std::string &max = "255\n");
    // The channels "r", "g", "b" named in `channels` of LED `name`.
    fake_board &add_led(const std::string &name, const std::string &channels = "rgb",
                        const std::string &max = "255\n");

    // Faults, each in place of one attribute file.
    void make_directory(const std::string &kernel_led, const std::string &attribute);
    void link_to_dev_full(const std::string &kernel_led, const std::string &attribute);
    void remove(const std::string &kernel_led, const std::string &attribute);

    std::string read(const std::string &kernel_led, const std::string &attribute) const;
    // Empties every brightness and trigger file, so that a later read
    // shows exactly what was written since ("" when nothing was).
    void clear_writes() const;
    std::string real_path(const std::string &kernel_led, const std::string &attribute) const;
    // Descriptors of this process open on the board's files; umockdev's own
    // descriptors come and go with its thread and are not counted.
    int open_files() const;

private:
    UMockdevTestbed *testbed_;
    std::string sys_dir_;
};

// "power", "r" -> "power:red"
std::string kernel_led(const std::string &name, char channel);
