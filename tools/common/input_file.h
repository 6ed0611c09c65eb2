// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstddef>
#include <string>

// Reads a file that ledsim takes as input whole (a board). Anything larger
// than such a file could be (/dev/zero, a wrong path) is refused at that
// size instead of read until memory runs out. On failure `problem` is
// "FILE: what went wrong".
bool read_input_file(const char *path, std::string &text, std::string &problem);

// Reads a file line by line (a trace, a recording: as long as a run made
// it), holding one line at a time: memory stays bounded whatever the
// file's size, and a line longer than any ledsim writes (/dev/zero) is
// refused there.
class input_lines {
public:
    explicit input_lines(const char *path);
    ~input_lines();
    input_lines(const input_lines &) = delete;
    input_lines &operator=(const input_lines &) = delete;

    // The next line, without its newline. False at the end of the file and
    // on failure, which then sets `problem` ("FILE:LINE: what went wrong").
    bool next(std::string &line, std::string &problem);
    // The number of the line `next` gave last, from 1.
    size_t number() const;
    // Whether that line ended the file without a newline (cut off while
    // written).
    bool unterminated() const;

private:
    bool fill(std::string &problem);

    std::string path_;
    int fd_ = -1;
    int open_error_ = 0;
    char buffer_[65536];
    size_t start_ = 0, end_ = 0;
    size_t number_ = 0;
    bool at_end_ = false;
    bool unterminated_ = false;
};
