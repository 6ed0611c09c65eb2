// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// Draws what the LEDs showed over a run, read from its trace, as a picture
// (FILE ending in ".svg" or ".png"): one lane per lamp in the colour it
// showed, each span under a trigger marked and labelled with its name, and
// a time axis in seconds that ends at the first tick after the last change.
// Returns 0, or says what is wrong and returns 1.
int plot_trace(const char *trace_path, const char *picture_path);
