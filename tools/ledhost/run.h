// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "command.h"
#include "plugin.h"

#include <vector>

struct output_style {
    bool json = false;   // one JSON document per line
    bool swatch = false; // 24-bit colour blocks in the panel
};

// Runs `commands` between plugin_init and plugin_exit, reporting each call
// on standard output. False when a call answered 0 (not handled).
bool run_commands(const plugin &led_plugin, const std::vector<command> &commands,
                  const output_style &style);
