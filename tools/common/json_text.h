// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <json-glib/json-glib.h>
#include <memory>
#include <string>

struct g_object_release {
    void operator()(gpointer object) const
    {
        g_object_unref(object);
    }
};
using json_builder_ptr = std::unique_ptr<JsonBuilder, g_object_release>;

// JSON output, one document a line: ledhost's records, ledsim's --json.

// A builder inside the object of one output record, its "type" member
// ("call", "panel", "message") set.
json_builder_ptr json_record(const char *type);

// The builder's document on one line, for one output line per command.
std::string json_text(JsonBuilder *builder);
