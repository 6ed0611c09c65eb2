// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <functional>
#include <string>
#include <vector>

// The system calls `block` makes, in order, by name ("pwrite64"). The block
// runs in a forked child traced with ptrace, on a copy of this process's
// state; only the calls between two markers around it are kept, so the
// fork, the tracing and the exit are not counted.
std::vector<std::string> system_calls_of(const std::function<void()> &block);
