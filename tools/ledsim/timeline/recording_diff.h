// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "timeline/recording.h"

#include <string>
#include <vector>

struct diff_options {
    // How far apart in time two changes may be and still be one.
    long long tolerance_ms = 50;
    // How far a blink's period or time on may differ, as a share of the
    // expected one; never more than the tolerance.
    long long period_percent = 10;
    std::vector<std::string> only; // empty: every LED
};

// Compares two recordings as a person watching the LEDs would, LED by LED
// and span by span, by the rules of docs/recordings.md ("How recordings
// are compared"): steady colours in order, each within the tolerance of
// its expected time; blinking and double flashing (heartbeat) by colour,
// period and times on, whatever its phase; a moment of a change in
// progress left out where the other has none; and the time the recordings
// end. Returns the first difference of each LED that differs and a
// difference of the ends, empty when they match.
struct led_difference {
    std::string led;  // the LED's name; empty for the time the recordings end
    std::string text; // what a person reads: "NAME: expected ..." on its first line
};

std::vector<led_difference> diff_recordings(const recording &expected, const recording &actual,
                                            const diff_options &options);

// The same, read from two files in one pass, in time order: memory grows
// with the board (its LEDs, and the spans of each within about two
// tolerances), not with the recordings' length. The readers have read
// their headers into `expected` and `actual`, which get their ends. False
// with `problem` on a file that is no complete recording.
bool diff_recording_files(recording_reader &expected_file, const recording &expected,
                          recording_reader &actual_file, const recording &actual,
                          const diff_options &options, std::vector<led_difference> &report,
                          std::string &problem);
