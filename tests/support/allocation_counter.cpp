// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "allocation_counter.h"

#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);
}

namespace {

// Per thread: only the block's own calls count, not those of a helper
// thread that runs meanwhile.
thread_local bool counting = false;
thread_local allocations counted{};

void count(bool made, bool released)
{
    if (!counting)
        return;
    counted.made += made;
    counted.released += released;
}

} // namespace

allocations allocations_of(const std::function<void()> &block)
{
    counted = {};
    counting = true;
    block();
    counting = false;
    return counted;
}

bool allocations_countable()
{
    // Through pointers, as another library calls them, never inlined here.
    void *(*volatile allocate)(size_t) = malloc;
    void (*volatile release)(void *) = free;
    const allocations probe = allocations_of([&] { release(allocate(1)); });
    return probe.made == 1 && probe.released == 1;
}

extern "C" {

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
    count(true, block != nullptr);
    return __libc_realloc(block, size);
}

__attribute__((visibility("default"))) void free(void *block) noexcept
{
    count(false, block != nullptr);
    __libc_free(block);
}
}
