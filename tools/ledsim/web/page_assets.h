// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>

// Which page of the panel: the recording played back from a file, or the
// board as it runs, fed by the server it came from.
enum class page_kind { playback, live };

// The panel page, whole: assets/page.html with the style, the scripts of
// `kind` and `data_json` (what the page shows, as JSON) written into it, so
// that it loads nothing. The assets are read from the folder beside this
// program (a build tree), else from where they are installed. False with
// `problem` when an asset cannot be read.
bool make_page(page_kind kind, const std::string &data_json, std::string &page,
               std::string &problem);
