// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cerrno>
#include <string>
#include <vector>

// Plain file operations on the board at /sys/class/leds, each giving the
// byte count or -errno, so that a table of cases can hold either.
std::string attribute_path(const std::string &led, const char *attribute);
int write_file(const std::string &path, const std::string &bytes, off_t offset = 0);
int read_file(const std::string &path, std::string &text);
int open_file(const std::string &path, int flags);
int write_fd(int fd, const std::string &bytes);
int read_fd(int fd, std::string &text);

// What the file reads, or "-ERRNAME" when the read fails.
std::string contents(const std::string &path);

// The lines of the board's trace so far.
std::string trace_text();
// The trace lines written since the last call, without their times and
// without the lines that say what an LED shows.
std::vector<std::string> new_writes();
