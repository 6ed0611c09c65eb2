// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "web/panel_json.h"

#include <glib.h>

namespace {

// The picture as the page's <image> takes it, inline: no file is fetched.
std::string picture_url(const std::string &svg)
{
    // Base64 turns every 3 bytes into 4 characters, so the SVG's quotes and angle brackets never
    // reach the page as markup. The encoder returns a buffer of its own, which is copied into
    // `url` before it is freed.
    gchar *base64 = g_base64_encode(reinterpret_cast<const guchar *>(svg.data()), svg.size());
    std::string url = std::string("data:image/svg+xml;base64,") + base64;
    g_free(base64);
    return url;
}

// The result points into `panel.places` and is good only while `panel` lives unchanged. Null means
// the lamp has no place; if a name occurs twice, the first entry wins.
const lamp_place *place_of(const panel_layout &panel, const std::string &lamp)
{
    for (const lamp_place &p : panel.places) {
        if (p.lamp == lamp)
            return &p;
    }
    return nullptr;
}

} // namespace

// The caller must have an object open in `builder`. Only "panel" is opened and closed here, so
// that object stays open for further members.
void add_panel(JsonBuilder *builder, const std::string &title, const panel_layout &panel,
               const std::vector<std::string> &lamp_names)
{
    json_builder_set_member_name(builder, "panel");
    json_builder_begin_object(builder);
    json_builder_set_member_name(builder, "title");
    json_builder_add_string_value(builder, title.c_str());
    json_builder_set_member_name(builder, "picture");
    if (panel.picture.empty())
        json_builder_add_null_value(builder);
    else
        json_builder_add_string_value(builder, picture_url(panel.picture).c_str());
    json_builder_set_member_name(builder, "box");
    // The box goes with the picture: without one it is null too, whatever numbers the layout
    // holds.
    if (panel.picture.empty()) {
        json_builder_add_null_value(builder);
    } else {
        json_builder_begin_array(builder);
        for (const double v : {panel.left, panel.top, panel.width, panel.height})
            json_builder_add_double_value(builder, v);
        json_builder_end_array(builder);
    }
    json_builder_set_member_name(builder, "lamps");
    json_builder_begin_array(builder);
    // The names lead, not the places: a place whose lamp is not in `lamp_names` is left out, and
    // the array's order is that of the names.
    for (const std::string &name : lamp_names) {
        json_builder_begin_object(builder);
        json_builder_set_member_name(builder, "name");
        json_builder_add_string_value(builder, name.c_str());
        // A lamp without a place gets "name" alone; the missing "x" is how a reader can tell it
        // from one placed at 0.
        if (const lamp_place *p = place_of(panel, name)) {
            json_builder_set_member_name(builder, "x");
            json_builder_add_double_value(builder, p->x);
            json_builder_set_member_name(builder, "y");
            json_builder_add_double_value(builder, p->y);
            json_builder_set_member_name(builder, "size");
            json_builder_add_double_value(builder, p->size);
            json_builder_set_member_name(builder, "shape");
            json_builder_add_string_value(builder, lamp_shape_name(p->shape));
        }
        json_builder_end_object(builder);
    }
    json_builder_end_array(builder);
    json_builder_end_object(builder);
}
