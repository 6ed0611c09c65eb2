// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include "model/panel_layout.h"

#include <string>

// Takes the picture's box from its root <svg> element: its viewBox, else
// its width and height (plain numbers or in px). False with `problem` when
// the text is no SVG or gives no size.
bool read_picture_box(const std::string &svg, panel_layout &panel, std::string &problem);
