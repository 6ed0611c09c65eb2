// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "led_table.h"

// Hosts still call this; the green power LED needs no control of its own.
LED_EXPORT void plugin_set_green_powerled_control(void) {}
