// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "timeline/recording_diff.h"

#include <string>
#include <vector>

// What "ledsim diff" found, for machines: the LEDs it compared and the
// first difference of each that differs.
struct diff_outcome {
    const recording &expected;
    const recording &actual;
    const diff_options &options;
    const std::vector<led_difference> &differences;
};

// JUnit XML as CI systems read it: one test suite, one test case per LED
// (skipped when --only leaves it out) and one for the time the recordings
// end, each difference the failure of its case.
std::string diff_junit(const diff_outcome &outcome);

// One JSON object: the two recordings, whether they match, and each
// difference as {"led", "text"} ("led" null for the end).
std::string diff_json(const diff_outcome &outcome);
