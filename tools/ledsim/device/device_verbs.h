// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// The verbs that read a real device, each given the words after its name.
// A wrong call is said on standard error with the verb's usage (status 2).

// "capture [DIR] [-o BOARD]"
int capture_verb(int argc, char **argv);
// "sample [DIR] --record FILE [--board BOARD] [--rate HZ] [--for SECONDS | -- CMD...]"
int sample_verb(int argc, char **argv);

// Their lines of "ledsim --help".
extern const char *const DEVICE_USAGE;
