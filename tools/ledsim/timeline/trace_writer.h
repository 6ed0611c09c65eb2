// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/output_file.h"
#include "model/led_changes.h"
#include "model/led_class.h"

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// A trace's first line; traces without it are of the first format, whose
// lines had no kind word ("SECONDS NAME shows ...").
constexpr const char *TRACE_HEADER = "ledsim-trace 2";

// The record of what the board received and showed, one line each after
// the line "ledsim-trace 2", flushed at once so that a command can read it
// while it runs. The word after the time is the line's kind, whatever the
// names of LEDs and triggers:
//   SECONDS write LED/ATTRIBUTE "BYTES" = RESULT
//                         a write, RESULT the byte count taken or
//                         "-1 ERRNAME"
//   SECONDS shows NAME BRIGHTNESS/MAX TRIGGER by CAUSE
//                         what an LED shows from then on; one a
//                         write caused follows that write's line
//   SECONDS VERB ...      a request: "plug NAME", "unplug NAME",
//                         "activity NAME MS"
// with SECONDS the board's time (docs/simulated-board.md).
class trace {
public:
    // "-" writes to standard error; an empty path traces nothing. A file
    // is in its place once published: until then, the one there is kept.
    bool open(const std::string &path, std::string &problem);
    const output_file *file() const; // null when the trace is no file
    bool publish(std::string &problem);

    void write(usec at, const std::string &led, const char *attribute, std::string_view bytes,
               int result);
    // `text` begins with the request's verb, which is the line's kind.
    void event(usec at, const std::string &text);
    // A "shows" line, when the LED shows something other than its last one
    // said; one caused by a write follows that write's line.
    void shows(usec at, const sim_led &led, change_cause cause);

    // A line could not be written (a full disk): the record is incomplete.
    bool failed() const;

private:
    static std::string stamp(usec at);
    void end_line();

    output_file file_;
    FILE *out_ = nullptr;
    bool failed_ = false;
    std::string path_;
    std::map<std::string, std::pair<unsigned long, std::string>> shown_;
    std::string shown_by_write_; // until the write's own line
};
