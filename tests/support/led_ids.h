// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// The host's LED identifiers that the tests name: record indexes, and the
// two aliases beyond them.
enum : int {
    DEFAULT = 0,
    STATUS = 1,
    POWER = 2,
    NETWORK = 3,
    WIRELESS = 4,
    TALLY = 6,
    DUMMY = 9,
    BATTERY = 10,
    SD = 13,
    SATA = 19,
    STATUS2 = 20,
    STATUS_ALONE = 21,
    STATUS2_ALIAS = 22,
};
