// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "program_run.h"

#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

program_run run_program(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    char *out = nullptr, *error = nullptr;
    int wait_status = 0;
    GError *failure = nullptr;
    const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, &out, &error, &wait_status, &failure);
    EXPECT_TRUE(ran) << arguments[0] << ": " << (failure ? failure->message : "");
    if (failure)
        g_error_free(failure);
    program_run result{ran && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
                       out ? out : "", error ? error : ""};
    g_free(out);
    g_free(error);
    return result;
}

std::string text_of(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
