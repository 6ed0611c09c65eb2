// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "timeline/recording.h"

#include <string>
#include <vector>

struct diff_options {
    long long tolerance_ms = 50;
    std::vector<std::string> only; // empty: every LED
};

// Compares two recordings as a person watching the LEDs would: per LED the
// same sequence of colours, each change within the tolerance of its
// expected time; a span under a trigger by its blink period and time on,
// whatever its phase. Returns the first difference of each LED that
// differs, empty when they match.
std::vector<std::string> diff_recordings(const recording &expected, const recording &actual,
                                         const diff_options &options);
