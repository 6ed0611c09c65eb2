// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// The whole of a script, `name` "-" for standard input. Anything that keeps
// it from being read to its end (a directory, an error at any point, more
// than 1 MiB) is an input_error that names the file.
std::string read_script(const std::string &name);

// How messages name the script.
std::string script_source(const std::string &name);
