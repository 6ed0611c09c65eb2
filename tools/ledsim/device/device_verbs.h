// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// The verbs that read a real device, each given the words after its name.
// A wrong call is said on standard error, pointing to the verb's help
// (status 2); -h or --help among its options returns WANTS_HELP, for the
// caller to print the help it keeps with the other verbs'.
constexpr int WANTS_HELP = -1;

// "capture [DIR] [-o BOARD]"
int capture_verb(int argc, char **argv);
// "sample [DIR] --record FILE [--board BOARD] [--rate HZ] [--for SECONDS | -- CMD...]"
int sample_verb(int argc, char **argv);
