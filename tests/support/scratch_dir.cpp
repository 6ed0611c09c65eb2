// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "scratch_dir.h"

#include <cstdlib>
#include <glib.h>

// Creates a uniquely named directory through GLib, copying its path before freeing GLib's string,
// and deletes one with the shell's rm, judged by its exit status.
std::string make_scratch_dir(const char *name_template)
{
    char *made = g_dir_make_tmp(name_template, nullptr);
    if (!made)
        return {};
    const std::string path = made;
    g_free(made);
    return path;
}

bool remove_scratch_dir(const std::string &path)
{
    const std::string command = "rm -rf '" + path + "'";
    return system(command.c_str()) == 0;
}
