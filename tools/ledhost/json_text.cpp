// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "json_text.h"

// Renders a builder's tree as compact JSON; the root node and GLib's text are released here.
std::string json_text(JsonBuilder *builder)
{
    JsonNode *root = json_builder_get_root(builder);
    gchar *text = json_to_string(root, FALSE);
    std::string result(text);
    g_free(text);
    json_node_unref(root);
    return result;
}
