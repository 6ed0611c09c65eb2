// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "common/program_dir.h"

#include <glib.h>
#include <unistd.h>

// Finds a file beside the running executable through the kernel's /proc/self/exe link, whatever
// the current directory; a failed read and a missing file both give "".
std::string file_beside_program(const std::string &name)
{
    gchar *self = g_file_read_link("/proc/self/exe", nullptr);
    if (!self)
        return "";
    gchar *dir = g_path_get_dirname(self);
    std::string beside = std::string(dir) + "/" + name;
    g_free(dir);
    g_free(self);
    return access(beside.c_str(), F_OK) == 0 ? beside : "";
}
