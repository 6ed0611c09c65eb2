// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/json_text.h"

// The object is left open: the caller adds its members and ends it before handing the builder to
// json_text.
json_builder_ptr json_record(const char *type)
{
    json_builder_ptr builder(json_builder_new());
    json_builder_begin_object(builder.get());
    json_builder_set_member_name(builder.get(), "type");
    json_builder_add_string_value(builder.get(), type);
    return builder;
}

std::string json_text(JsonBuilder *builder)
{
    JsonNode *root = json_builder_get_root(builder);
    // FALSE turns off pretty-printing, which would spread the record over several lines.
    gchar *text = json_to_string(root, FALSE);
    std::string result(text);
    g_free(text);
    json_node_unref(root);
    return result;
}
