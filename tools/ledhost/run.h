// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "command.h"
#include "plugin.h"

#include <vector>

struct output_style {
    bool json = false;   // one JSON document per line
    bool swatch = false; // 24-bit colour blocks in the panel
    bool quiet = false;  // the plug-in's messages below warning not shown
};

// Runs `commands` between plugin_init and plugin_exit, reporting each call
// on standard output with the messages it logged (on standard error, or in
// its JSON record). False when a call failed: it answered 0 or logged at
// priority error or above.
bool run_commands(const plugin &led_plugin, const std::vector<command> &commands,
                  const output_style &style);
