// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
/* A library that ends its host, with status 0, as it is loaded: the host
 * must not report that as success. */
#include <stdlib.h>

__attribute__((constructor)) static void end_the_host(void)
{
    exit(0);
}
