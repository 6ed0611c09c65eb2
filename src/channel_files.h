// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

// Every access to the LED class files lives here.

void read_max_brightness(int index, const char *channel, int *destination);

struct channel;

// A component in the host's scale, 0 to 255, as written to the channel's
// brightness file: scaled to its maximum, truncating.
unsigned scaled_brightness(int index, const channel &ch, unsigned component);

// Components in the host's scale, 0 to 255; each is scaled to its channel's
// maximum.
void write_brightness(int index, unsigned red, unsigned green, unsigned blue);

void write_trigger(int index, const char *red, const char *green, const char *blue);
