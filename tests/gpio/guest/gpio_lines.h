// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <map>
#include <set>
#include <string>

// One line of a GPIO controller as gpiolib's debugfs shows it: the consumer
// that requested it, the direction, the level on the pin (not the logical
// value: an active-low line of a lit LED is low) and the polarity.
struct gpio_line {
    std::string consumer;
    bool output;
    bool high;
    bool active_low;
};

// Makes /sys/kernel/debug/gpio readable; the guest's init leaves debugfs out.
void mount_debugfs();

// The requested lines of the controller whose device is `device`
// ("9030000.pl061"), by offset from the controller's first line.
std::map<int, gpio_line> read_gpio_lines(const std::string &device);

// The levels each of `offsets` showed when read every 20 ms for `milliseconds`.
std::map<int, std::set<bool>> sample_levels(const std::string &device, const std::set<int> &offsets,
                                            int milliseconds);
