// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <vector>

// Every positioned write of the process, in order, so that tests see the
// exact bytes and order of the plug-in's writes. `file` is the kernel LED
// and attribute ("power:red/brightness").
struct file_write {
    std::string file;
    std::string bytes;
    bool operator==(const file_write &other) const
    {
        return file == other.file && bytes == other.bytes;
    }
};

std::vector<file_write> &journal();
std::string to_string(const std::vector<file_write> &writes);
