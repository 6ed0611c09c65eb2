// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// The path of `name` in the folder of the running program, when it is
// there (as in a build tree, where a tool's parts sit beside it); empty
// when it is not, and the installed one is to be used.
std::string file_beside_program(const std::string &name);
