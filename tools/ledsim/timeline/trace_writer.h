// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "common/output_file.h"
#include "model/led_changes.h"
#include "model/led_class.h"
#include "timeline/line_buffer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A trace's first line; traces without it are of the first format, whose
// lines had no kind word ("SECONDS NAME shows ...").
constexpr const char *TRACE_HEADER = "ledsim-trace 2";

// The record of what the board received and showed, one line each after
// the line "ledsim-trace 2". The word after the time is the line's kind,
// whatever the names of LEDs and triggers:
//   SECONDS write LED/ATTRIBUTE "BYTES" = RESULT
//                         a write, RESULT the byte count taken or
//                         "-1 ERRNAME"
//   SECONDS shows NAME BRIGHTNESS/MAX TRIGGER by CAUSE
//                         what an LED shows from then on; one a
//                         write caused follows that write's line
//   SECONDS VERB ...      a request: "plug NAME", "unplug NAME",
//                         "activity NAME MS"
// with SECONDS the board's time (docs/simulated-board.md).
// A request's line is written out at once, with all before it, so that a
// command can read it as soon as its request is answered; "shows" lines
// are gathered until `flush`, which whoever runs the board's edges calls
// before it lets go of the board.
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
    // A "shows" line for LED `index` of the board, when it shows something
    // other than its last one said; one caused by a write follows that
    // write's line.
    void shows(usec at, size_t index, const sim_led &led, change_cause cause);
    // Writes out the lines gathered.
    void flush();

    // Writes out the lines gathered, and tells whether a line could not be
    // written (a full disk): the record is incomplete.
    bool failed();

private:
    struct shown {
        unsigned long brightness;
        std::string trigger;
    };

    void stamp(line_buffer &to, usec at);

    output_file file_;
    FILE *out_ = nullptr;
    bool failed_ = false;
    std::string path_;
    line_buffer lines_;
    line_buffer shown_by_write_;              // until the write's own line
    std::vector<std::optional<shown>> shown_; // by LED index
};
