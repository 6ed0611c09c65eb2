// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "ledhost_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *ledhost = "/guest/ledhost";
constexpr const char *plugin_path = "/guest/libled_lib.so.1";

// Reports from errno, so the failing call must have left its code there. The status 2 it exits
// with differs from the 0 or 1 that finish_report returns.
[[noreturn]] void die(const std::string &what)
{
    std::printf("cannot %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

// Splits at white space only, so a comma stays on its word: "set 1 0, brightness 40" adds "set",
// "1", "0,", "brightness" and "40" after the three fixed words.
std::vector<std::string> words_of(const std::string &text)
{
    std::istringstream stream(text);
    std::vector<std::string> words{ledhost, "--plugin", plugin_path};
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

pid_t spawn_with_output_to(int write_end, const std::vector<std::string> &words)
{
    // The pointers borrow the strings in `words`, which must stay unchanged until posix_spawn
    // returns.
    std::vector<char *> argv;
    for (const std::string &word : words)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 is not close-on-exec, so the tool keeps its output while both original
    // pipe ends close at the exec.
    posix_spawn_file_actions_adddup2(&actions, write_end, STDOUT_FILENO);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, ledhost, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // posix_spawn returns its error instead of setting errno, and die reads errno.
        errno = error;
        die(std::string("start ") + ledhost);
    }
    return pid;
}

} // namespace

bool ledhost_run::printed(const std::string &line) const
{
    return std::find(output.begin(), output.end(), line) != output.end();
}

ledhost_run run_ledhost(const std::string &commands)
{
    return run_ledhost(commands, "", {});
}

ledhost_run run_ledhost(const std::string &commands, const std::string &line,
                        const std::function<void()> &at_line)
{
    std::printf("# ledhost %s\n", commands.c_str());
    std::fflush(stdout);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        die("make a pipe");
    const pid_t pid = spawn_with_output_to(ends[1], words_of(commands));
    // While this process held a write end, getline would never see the end of the output.
    close(ends[1]);

    ledhost_run run{-1, {}};
    FILE *output = fdopen(ends[0], "r");
    char *text = nullptr;
    size_t size = 0;
    for (ssize_t length; (length = getline(&text, &size, output)) > 0;) {
        // Drops the newline if there is one: "ok\n" has length 3 and is stored as 2 characters.
        run.output.emplace_back(text, static_cast<size_t>(length) - (text[length - 1] == '\n'));
        if (at_line && run.output.back() == line)
            at_line();
    }
    std::free(text);
    std::fclose(output);

    int status = 0;
    // A tool ended by a signal leaves exit_status at -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exit_status = WEXITSTATUS(status);
    return run;
}
