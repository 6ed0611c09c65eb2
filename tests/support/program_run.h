// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Runs a program to its end, for tests of the tools as built.
#pragma once

#include <string>
#include <vector>

struct program_run {
    int status; // the exit status, or -1 when it did not exit or could not start
    std::string out;
    std::string error;
};

// `arguments` starts with the program, found on PATH unless it names a path.
program_run run_program(const std::vector<std::string> &arguments);

// The largest resident memory of a run of `arguments` (a path to the
// program), in KiB, or -1 when it could not be run; `status` its exit
// status, -1 when it did not exit. Forked: the child's peak counts its
// parent's, so free large inputs before.
long peak_kib_of_run(const std::vector<std::string> &arguments, int &status);

// The whole of the file at `path`, such as one a program wrote; empty when
// it cannot be read.
std::string text_of(const std::string &path);
