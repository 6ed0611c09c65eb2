// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledsim as built, for the suites that name it in LEDSIM_PATH.
#pragma once

#include "program_run.h"

#include <string>
#include <vector>

// ledsim as built, with `arguments`.
inline program_run ledsim(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), LEDSIM_PATH);
    return run_program(arguments);
}
