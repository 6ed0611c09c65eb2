// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstdint>

// Puts the channels in `mask` of record `index` under `trigger` and gives
// the others "none".
void write_masked_trigger(int index, uint8_t mask, const char *trigger);
