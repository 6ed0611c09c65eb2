// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// Kernel LEDs created through /dev/uleds: the kernel's LED core owns them,
// and each descriptor reports the brightness the core last gave the LED.
class uleds_board {
public:
    struct led_request {
        std::string name; // "power:red"
        int max_brightness;
    };

    explicit uleds_board(const std::vector<led_request> &requests);
    ~uleds_board();
    uleds_board(const uleds_board &) = delete;
    uleds_board &operator=(const uleds_board &) = delete;

    bool has(const std::string &name) const;
    int max_brightness(const std::string &name) const;
    // The value last reported, after reading what is pending.
    int brightness(const std::string &name);
    // Names whose brightness the kernel changed since the last look.
    std::set<std::string> take_changes();
    // Waits a few seconds at most for the LED to report `value`.
    bool await(const std::string &name, int value);
    // Values the LED takes while it is watched, until it has been seen
    // both lit and dark or a time limit passes.
    std::set<int> watch_blinking(const std::string &name);
    // Closing the descriptor makes the kernel remove the LED; the board
    // forgets it.
    void unplug(const std::string &name);

private:
    struct led {
        int max_brightness;
        int fd;
        int brightness;
    };
    std::map<std::string, led> leds;

    bool read_pending(led &l);
};
