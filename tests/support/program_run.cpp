// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "program_run.h"

#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts programs for tests and waits for their end, by two routes: GLib's spawn, which captures
// both output streams, and fork with wait4, which yields the peak memory instead. A third helper
// reads files back.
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
    // A failed spawn leaves out and error null, and a std::string must not be built from null,
    // hence the two checks.
    program_run result{ran && WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
                       out ? out : "", error ? error : ""};
    g_free(out);
    g_free(error);
    return result;
}

long peak_kib_of_run(const std::vector<std::string> &arguments, int &status)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    status = -1;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which exit
        // would run and flush a second time.
        _exit(127);
    }
    int wait_status = 0;
    rusage usage{};
    // wait4 reports this child alone; getrusage with RUSAGE_CHILDREN would give the largest child
    // waited for so far.
    if (wait4(child, &wait_status, 0, &usage) != child)
        return -1;
    if (WIFEXITED(wait_status))
        status = WEXITSTATUS(wait_status);
    return usage.ru_maxrss;
}

std::string text_of(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
