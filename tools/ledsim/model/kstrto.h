// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string_view>

// The kernel's parsers read a C string: each of these ends `text` at its
// first NUL.

// The kernel's kstrtoul: an optional '+', digits in `base` (0: "0x" hex, a
// leading 0 octal, else decimal), one optional trailing newline, nothing
// else. 0 or -EINVAL, -ERANGE.
int kernel_strtoul(std::string_view text, unsigned base, unsigned long &value);
// The kernel's kstrtos32 in base 10: an optional sign ("-" or "+", never
// both), then as above.
int kernel_strtos32(std::string_view text, long &value);
// The kernel's sysfs_streq: equal, ignoring one trailing newline on either.
bool sysfs_equal(std::string_view written, std::string_view name);
