// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <functional>

struct allocations {
    int made;     // malloc, calloc, realloc
    int released; // free of a block (free(NULL) releases nothing)
};

// The heap calls `block` makes in this thread. The test executable defines
// the C library's allocator entry points, so GLib's allocations land here.
allocations allocations_of(const std::function<void()> &block);

// False where another allocator has taken the place of these entry points,
// as valgrind's does: then nothing is counted.
bool allocations_countable();
