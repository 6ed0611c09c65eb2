// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <vector>

// Draws what the LEDs showed over a run, read from its trace, as a picture
// (FILE ending in ".svg" or ".png"): one lane per lamp in the colour it
// showed, each span under a trigger marked and labelled with its name, and
// a time axis in seconds that ends at the first tick after the last change.
// Returns 0; or says what is wrong and returns 2 for a bad name or input,
// 1 when the picture cannot be written.
int plot_trace(const char *trace_path, const char *picture_path);

// The same for one recording, or for two (EXPECTED and ACTUAL of a diff):
// then each LED has two lanes, one above the other.
int plot_recordings(const std::vector<const char *> &paths, const char *picture_path);
