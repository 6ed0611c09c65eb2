// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// umockdev's preload comes before the sanitizer runtime in LD_PRELOAD;
// AddressSanitizer reads this instead of requiring it first.
extern "C" __attribute__((visibility("default"))) const char *__asan_default_options();
extern "C" const char *__asan_default_options()
{
    return "verify_asan_link_order=0";
}
