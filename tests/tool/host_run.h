// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <optional>
#include <string>
#include <vector>

struct outcome {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
};

// Runs `argv` with the extra environment `env` ("NAME=value"), feeding `input`.
outcome run_program(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
                    const std::string &input = {});

// Why the simulated board cannot run here, if it cannot.
std::optional<std::string> board_unavailable();

std::string read_file(const std::string &path);
