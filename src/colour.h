// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <cstdint>

constexpr int COLOUR_CODES = 10;

// Colour mask bits: 1 red, 2 green, 4 blue.
uint8_t code_mask(int code);

// Lights the channels in `mask` of record `index` at the global brightness
// and darkens the others.
void show_mask(int index, uint8_t mask);
