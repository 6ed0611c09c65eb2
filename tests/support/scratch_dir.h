// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// A private directory for what one test makes.
#pragma once

#include <string>

// A new directory named from `name_template` (g_dir_make_tmp's, ending in
// XXXXXX) in the temporary directory; empty when none can be made.
std::string make_scratch_dir(const char *name_template);
// Removes `path` and everything in it; whether that worked.
bool remove_scratch_dir(const std::string &path);
