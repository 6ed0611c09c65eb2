// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/lamp.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the LEDs showed over a run, read back from its trace: its "shows"
// lines (trace_writer.h), one whenever a kernel LED's shown brightness or
// trigger changed and one per LED at the start. The trace's other lines
// are not part of it. Traces of the first format, without a header and
// with "SECONDS NAME shows ..." lines, are read too.
struct shown {
    long long at_us = 0;
    uint32_t led = 0;     // index into timeline::leds
    uint32_t trigger = 0; // index into timeline::triggers
    level value;
};

struct timeline {
    std::vector<std::string> leds;         // kernel LEDs in order of first appearance
    std::vector<std::string> triggers{""}; // the first, empty, for "none"
    std::vector<shown> changes;            // in time order
};

// False with "TRACE:LINE: what is wrong" for a line that is not what a
// trace's lines are (a time that is no count of seconds or goes back, a
// malformed "shows" line, a NUL byte), an unreadable file, or a trace
// without any "shows" line. Memory grows with the "shows" lines only.
bool read_timeline(const char *path, timeline &t, std::string &problem);
// The same, each "shows" line given to `each` as it is read instead of
// kept in `t.changes`: memory grows with the LEDs and triggers only.
bool read_timeline(const char *path, timeline &t, const std::function<void(const shown &)> &each,
                   std::string &problem);
