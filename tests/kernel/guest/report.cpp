// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "report.h"

#include <cstdio>

namespace {
int passed_count = 0;
int failed_count = 0;
} // namespace

void check(bool passed, const std::string &what, const std::string &detail)
{
    // The conditional yields the counter itself, so exactly one of the two grows.
    ++(passed ? passed_count : failed_count);
    std::printf("%s - %s%s%s\n", passed ? "ok" : "FAILED", what.c_str(), detail.empty() ? "" : ": ",
                detail.c_str());
    // Flushed so that the line survives if a later step crashes.
    std::fflush(stdout);
}

int finish_report()
{
    std::printf("%d passed, %d failed\n", passed_count, failed_count);
    std::fflush(stdout);
    // Also 0 when no check ran.
    return failed_count == 0 ? 0 : 1;
}
