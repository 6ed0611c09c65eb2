// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "colour.h"

namespace {

// Indexed by colour code; codes 0, 4 and 9 are all white.
constexpr uint8_t code_masks[COLOUR_CODES] = {7, 0, 2, 1, 7, 3, 4, 5, 6, 7};

} // namespace

uint8_t code_mask(int code)
{
    return code_masks[code];
}
