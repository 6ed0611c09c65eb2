// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <optional>
#include <string>

struct sample_options {
    std::string dir = "/sys/class/leds";
    std::string record_path;
    // The board the golden recording was made on: the recording then names
    // it and lists its LEDs in its order, each checked on the device.
    std::string board_path;
    unsigned rate_hz = 100;
    std::optional<double> for_seconds;
    char **command = nullptr; // null-terminated; null to sample until --for ends or a signal
};

// Records what the LEDs of a real LED class directory show, sampling their
// brightness and trigger `rate_hz` times a second (and at once when the
// kernel notifies brightness_hw_changed), while the command runs or for
// the time given. Returns the command's exit status (0 without one), or
// 125 when sampling could not start or the recording could not be written.
int sample_device(const sample_options &options);
