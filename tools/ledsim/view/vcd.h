// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "timeline/recording.h"
#include "timeline/trace_reader.h"

#include <vector>

// A Value Change Dump of what the LEDs showed, for logic-analyser viewers.
// From a trace (timescale 1 us): in scope "leds" one signal per kernel LED,
// its brightness as a real; in scope "lit" one bit per kernel LED, 1 while
// it is lit; in scope "lamps" each mixed lamp's colour as a string
// "#rrggbb". Returns 0, or says what is wrong and returns 1.
int write_trace_vcd(const timeline &t, const char *vcd_path);
// From recordings (timescale 1 ms): one scope per recording ("expected",
// "actual" for two) with each LED's colour as a string and, in "lit", its
// bit. The files are read in one pass, their changes merged in time order,
// so memory grows with their LEDs, not their changes. Returns 0; or says
// what is wrong and returns 2 for a file that is no complete recording, 1
// when the VCD cannot be written.
int write_recordings_vcd(const std::vector<const char *> &paths, const char *vcd_path);
