// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/panel_layout.h"

#include <json-glib/json-glib.h>
#include <string>
#include <vector>

// Adds member "panel" to the object `builder` is in: what panel.js draws,
// {"title", "picture" (a data: URL, or null), "box" ([left, top, width,
// height], or null), "lamps": [{"name", and where placed "x", "y", "size",
// "shape"}]}, one lamp each of `lamp_names`, in their order.
void add_panel(JsonBuilder *builder, const std::string &title, const panel_layout &panel,
               const std::vector<std::string> &lamp_names);
