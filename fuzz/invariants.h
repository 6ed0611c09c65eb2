// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "private_sysfs.h"

// Checks of the plug-in's table and descriptors against the board it was
// given; each aborts with a message naming what broke.

// Remembers the table as loaded, so that every input can start from it.
void snapshot_loaded_table();
// Puts the table back as loaded (the last input must have called
// plugin_exit, so that nothing is lost) and the brightness to 255.
void restore_loaded_table();

// Holds after every call: names, ids and terminator intact, descriptors -1
// or open on the right file, flags and colour in range, the owned strings
// the right paths. `initialised`: plugin_init ran on this board, so the
// exist flags and maxima must show it.
void check_table(const board_layout &board, bool initialised);

// Holds after plugin_exit: the table holds no descriptor or string, and no
// descriptor of the process is open on an LED file.
void check_released();

// Every message the plug-in logs: a known priority, no null string.
void check_message(int priority, const char *text);
