// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/led_changes.h"
#include "model/led_class.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// The record of what the board received and showed, one line each,
// flushed at once so that a command can read it while it runs:
//   SECONDS LED/ATTRIBUTE "BYTES" = RESULT     a write, RESULT the byte
//                                              count taken or "-1 ERRNAME"
//   SECONDS NAME shows BRIGHTNESS/MAX TRIGGER by CAUSE
//                                              what an LED shows from then on
//   SECONDS TEXT                               a request (plug, unplug, ...)
// with SECONDS the board's time.
class trace {
public:
    // "-" writes to standard error; an empty path traces nothing.
    bool open(const std::string &path, std::string &problem);
    ~trace();

    void write(usec at, const std::string &led, const char *attribute, std::string_view bytes,
               int result);
    void event(usec at, const std::string &text);
    // A "shows" line, when the LED shows something other than its last one
    // said; one caused by a write follows that write's line.
    void shows(usec at, const sim_led &led, change_cause cause);

    // A line could not be written (a full disk): the record is incomplete.
    bool failed() const;

private:
    void stamp(usec at);
    void end_line();

    FILE *out_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
    std::string path_;
    std::map<std::string, std::pair<unsigned long, std::string>> shown_;
    std::string shown_by_write_; // until the write's own line
};
