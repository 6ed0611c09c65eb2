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
// "#rrggbb". From recordings (timescale 1 ms): one scope per recording
// ("expected", "actual" for two) with each LED's colour as a string and,
// in "lit", its bit.
// Return 0, or say what is wrong and return 1.
int write_trace_vcd(const timeline &t, const char *vcd_path);
int write_recordings_vcd(const std::vector<recording> &recordings, const char *vcd_path);
