// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "web/page_assets.h"

#include "common/input_file.h"
#include "common/program_dir.h"

#include <cstring>

namespace {

std::string asset_dir()
{
    const std::string beside = file_beside_program("web/page.html");
    if (!beside.empty())
        return beside.substr(0, beside.size() - sizeof "page.html" + 1);
    return LEDSIM_WEB_INSTALLED "/";
}

bool read_asset(const std::string &dir, const char *name, std::string &text, std::string &problem)
{
    return read_input_file((dir + name).c_str(), text, problem);
}

// Puts `value` in place of the one `word` in `page`.
void put(std::string &page, const char *word, const std::string &value)
{
    const size_t at = page.find(word);
    if (at != std::string::npos)
        page.replace(at, strlen(word), value);
}

// JSON inside a <script> element ends at the first "</": every "<" there
// is written as its escape, which JSON reads back as "<".
std::string script_safe(const std::string &json)
{
    std::string safe;
    safe.reserve(json.size());
    for (const char c : json) {
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    }
    return safe;
}

} // namespace

bool make_page(page_kind kind, const std::string &data_json, std::string &page,
               std::string &problem)
{
    const std::string dir = asset_dir();
    std::string style, face, strips, panel, script;
    if (!read_asset(dir, "page.html", page, problem) ||
        !read_asset(dir, "panel.css", style, problem) ||
        !read_asset(dir, "face.js", face, problem) ||
        !read_asset(dir, "strips.js", strips, problem) ||
        !read_asset(dir, "panel.js", panel, problem) ||
        !read_asset(dir, kind == page_kind::live ? "live.js" : "playback.js", script, problem))
        return false;
    // The data last, so that no word in it is taken for a placeholder.
    put(page, "@CONNECT@", kind == page_kind::live ? "'self'" : "'none'");
    put(page, "@STYLE@", style);
    put(page, "@SCRIPT@", face + "\n" + strips + "\n" + panel + "\n" + script);
    put(page, "@DATA@", script_safe(data_json));
    return true;
}
