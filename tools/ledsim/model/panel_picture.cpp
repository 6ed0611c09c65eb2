// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "model/panel_picture.h"

#include <cmath>
#include <cstring>
#include <glib.h>

namespace {

// Holds copies of the attribute values, because the parser's strings do not outlive the callback.
// An attribute that is absent stays empty, as does one given as "".
struct root_attributes {
    bool seen = false;
    bool is_svg = false;
    std::string view_box, width, height;
};

// Only the root element matters: the parse stops there.
void on_start_element(GMarkupParseContext *, const char *name, const char **names,
                      const char **values, gpointer data, GError **error)
{
    auto &root = *static_cast<root_attributes *>(data);
    root.seen = true;
    // Drops a namespace prefix, so "svg:svg" counts as svg too.
    const char *local = strchr(name, ':');
    root.is_svg = strcmp(local ? local + 1 : name, "svg") == 0;
    for (size_t i = 0; names[i]; ++i) {
        if (strcmp(names[i], "viewBox") == 0)
            root.view_box = values[i];
        else if (strcmp(names[i], "width") == 0)
            root.width = values[i];
        else if (strcmp(names[i], "height") == 0)
            root.height = values[i];
    }
    // An error from a callback is how GMarkup is made to stop. Without it, each nested element
    // would overwrite what was read from the root.
    g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT, "root read");
}

// A length as SVG gives it, in user units: a number, "px" allowed.
bool length(const std::string &text, double &value)
{
    char *end = nullptr;
    value = g_ascii_strtod(text.c_str(), &end);
    // Refuses text without a leading number, and zero, negative or infinite lengths. The line
    // after it refuses other units: "24" and "24px" pass, "10mm" and "100%" do not.
    if (end == text.c_str() || !std::isfinite(value) || value <= 0)
        return false;
    return *end == '\0' || strcmp(end, "px") == 0;
}

// Reads left, top, width and height, separated by blanks or commas: "0 0 100,50" gives a box 100
// wide and 50 high. The panel is written only after all four have passed, so a failure leaves it
// as it was.
bool view_box(const std::string &text, panel_layout &panel)
{
    double number[4];
    const char *at = text.c_str();
    for (double &n : number) {
        while (*at == ' ' || *at == ',' || *at == '\t' || *at == '\n')
            ++at;
        char *end = nullptr;
        n = g_ascii_strtod(at, &end);
        if (end == at || !std::isfinite(n))
            return false;
        at = end;
    }
    if (number[2] <= 0 || number[3] <= 0)
        return false;
    panel.left = number[0];
    panel.top = number[1];
    panel.width = number[2];
    panel.height = number[3];
    return true;
}

} // namespace

bool read_picture_box(const std::string &svg, panel_layout &panel, std::string &problem)
{
    root_attributes root;
    const GMarkupParser parser = {on_start_element, nullptr, nullptr, nullptr, nullptr};
    GMarkupParseContext *context =
        g_markup_parse_context_new(&parser, static_cast<GMarkupParseFlags>(0), &root, nullptr);
    // The result is ignored because the callback's own error makes it a failure even for a good
    // picture; root tells what was found. Markup after the root's start tag is therefore not
    // checked.
    g_markup_parse_context_parse(context, svg.c_str(), static_cast<gssize>(svg.size()), nullptr);
    g_markup_parse_context_free(context);
    if (!root.seen || !root.is_svg) {
        problem = "is no SVG picture";
        return false;
    }
    // A viewBox takes precedence, and a bad one is an error even if width and height would do.
    if (!root.view_box.empty()) {
        if (view_box(root.view_box, panel))
            return true;
        problem = "has a viewBox that is not four numbers with a positive width and height";
        return false;
    }
    // Without a viewBox the user units start at 0, 0. These fields, and width and height, may be
    // overwritten even when the result is false, so the box counts only on true.
    panel.left = panel.top = 0;
    if (length(root.width, panel.width) && length(root.height, panel.height))
        return true;
    problem = "gives its size neither as a viewBox nor as a width and height in px";
    return false;
}
