// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <string>
#include <string_view>

// Text from outside the tool (script words, file names, sysfs files, the
// plug-in's messages), made safe to show on a terminal: control and other
// unprintable characters, backslashes and double quotes as C-style escapes,
// each byte that is not valid UTF-8 as \xNN. Cut after `limit` bytes of
// `text`, marked by "...".
std::string escaped(std::string_view text, size_t limit = std::string_view::npos);

// Valid UTF-8 for a JSON string: each invalid byte as the text \xNN; JSON
// escapes the rest.
std::string valid_utf8(std::string_view text);

// A word in a message: in double quotes, escaped, at most its first 64 bytes.
std::string quoted(std::string_view word);

// The character after the one at `c`, in valid UTF-8 (GLib's macro casts
// the const away).
const char *next_character(const char *c);
