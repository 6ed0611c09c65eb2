// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// The kernel's own view of an LED and its settings, read and written as any
// program would.
std::string led_attribute_path(const std::string &led, const std::string &attribute);
// The bracketed entry of the LED's trigger list: "none ... [timer] ..." gives "timer".
std::string active_trigger(const std::string &led);
bool led_directory_exists(const std::string &led);
// Writes `text` to the file; 0 on success, else the error number.
int write_file(const std::string &path, const std::string &text);
