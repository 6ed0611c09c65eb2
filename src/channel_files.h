// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// Every access to the LED class files lives here.

void read_max_brightness(int index, const char *channel, int *destination);

// Components in the host's scale, 0 to 255; each is scaled to its channel's
// maximum.
void write_brightness(int index, unsigned red, unsigned green, unsigned blue);

void write_trigger(int index, const char *red, const char *green, const char *blue);
