// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdio_ext.h>

bool close_standard_output(const char *program)
{
    const bool unwritten = __fpending(stdout) > 0;
    const bool failed_before = ferror(stdout) != 0;
    errno = 0;
    const bool closed = fclose(stdout) == 0;
    if (!failed_before && (closed || (errno == EBADF && !unwritten)))
        return true;
    // An error of an earlier write leaves no errno behind.
    if (errno != 0)
        fprintf(stderr, "%s: cannot write standard output: %s\n", program, strerror(errno));
    else
        fprintf(stderr, "%s: cannot write standard output\n", program);
    return false;
}
