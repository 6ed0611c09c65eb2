// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "allocation_counter.h"

#include <cstdlib>

extern "C" {
// The C library's own entry points. The replacements below forward to these, as calling malloc
// from malloc would recurse without end.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);
}

namespace {

bool counting = false;
allocations counted{};

void count(bool made, bool released)
{
    // Allocations outside a measured block are forwarded but not counted.
    if (!counting)
        return;
    counted.made += made;
    counted.released += released;
}

} // namespace

// Calls must not nest: an inner one would clear the outer's counts and stop its counting.
allocations allocations_of(const std::function<void()> &block)
{
    counted = {};
    counting = true;
    block();
    counting = false;
    return counted;
}

extern "C" {

// Exported, so calls from shared libraries can be counted too.
__attribute__((visibility("default"))) void *malloc(size_t size) noexcept
{
    count(true, false);
    return __libc_malloc(size);
}

__attribute__((visibility("default"))) void *calloc(size_t number, size_t size) noexcept
{
    count(true, false);
    return __libc_calloc(number, size);
}

__attribute__((visibility("default"))) void *realloc(void *block, size_t size) noexcept
{
    // Resizing a block counts as one made and one released; a null block is a plain allocation.
    count(true, block != nullptr);
    return __libc_realloc(block, size);
}

__attribute__((visibility("default"))) void free(void *block) noexcept
{
    count(false, block != nullptr);
    __libc_free(block);
}
}
