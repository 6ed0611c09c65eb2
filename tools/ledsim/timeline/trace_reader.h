// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"

#include <string>
#include <vector>

// What the LEDs showed over a run, read back from its trace: the lines
//   SECONDS NAME shows BRIGHTNESS/MAX TRIGGER by CAUSE
// (TRIGGER "none" or the active trigger), one whenever a kernel LED's
// shown brightness or trigger changed and one per LED at the start. The
// trace's other lines are not part of it.
struct shown {
    double seconds = 0;
    size_t led = 0; // index into timeline::leds
    level value;
    std::string trigger; // empty for "none"
};

struct timeline {
    std::vector<std::string> leds; // kernel LEDs in order of first appearance
    std::vector<shown> changes;    // in the trace's order
};

// False with "TRACE:LINE: what is wrong" for a malformed "shows" line, an
// unreadable file, or a trace without any.
bool read_timeline(const char *path, timeline &t, std::string &problem);
