// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "command.h"
#include "common/terminal_colour.h"
#include "plugin.h"

#include <optional>
#include <vector>

struct output_style {
    bool json = false;                  // one JSON document per line
    std::optional<colour_depth> swatch; // on a terminal: the panel's lamps at this depth
    bool quiet = false;                 // the plug-in's messages below warning not shown
};

// Runs `commands` between plugin_init and plugin_exit, reporting each call
// on standard output with the messages it logged (on standard error, or in
// its JSON record). False when a call failed: it answered 0 or logged at
// priority error or above.
bool run_commands(const plugin &led_plugin, const std::vector<command> &commands,
                  const output_style &style);
