// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <vector>

// A Value Change Dump of what the LEDs showed, for logic-analyser viewers.
// From a trace (timescale 1 us): in scope "leds" one signal per kernel LED,
// its brightness as a real; in scope "lit" one bit per kernel LED, 1 while
// it is lit; in scope "lamps" each mixed lamp's colour as a string
// "#rrggbb". The trace is read twice, keeping no change: memory grows with
// its LEDs, not its lines.
int write_trace_vcd(const char *trace_path, const char *vcd_path);
// From recordings (timescale 1 ms): one scope per recording ("expected",
// "actual" for two) with each LED's colour as a string and, in "lit", its
// bit. The files are read in one pass, their changes merged in time order,
// so memory grows with their LEDs, not their changes.
// Both return 0; or say what is wrong and return 2 for a file that is no
// complete trace or recording, 1 when the VCD cannot be written.
int write_recordings_vcd(const std::vector<const char *> &paths, const char *vcd_path);
