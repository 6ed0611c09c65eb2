// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// kernfs_name_hash of a 64-bit kernel, for a node without a namespace:
// kernfs keeps a directory's entries, and lists them, in this order.
unsigned kernfs_name_hash(const std::string &name);

// Sorts names as a kernfs directory lists them: by hash, then by name.
void sort_as_kernfs(std::vector<std::string> &names);
