// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The record of every write the board receives, one line each, flushed at
// once so that a command can read it while it runs:
//   SECONDS LED/ATTRIBUTE "BYTES" = RESULT
// with RESULT the byte count taken or "-1 ERRNAME", and SECONDS counted
// from the board's start.
class trace {
public:
    // "-" writes to standard error; an empty path traces nothing.
    bool open(const std::string &path, std::string &problem);
    ~trace();

    void write(const std::string &led, const char *attribute, std::string_view bytes, int result);
    void event(const std::string &text);

    // A line could not be written (a full disk): the record is incomplete.
    bool failed() const;

private:
    void stamp();
    void end_line();

    FILE *out_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
    std::string path_;
    long long start_us_ = 0;
};
