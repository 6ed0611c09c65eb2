// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "host_run.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs programs for the tests through GLib and collects what they print, finds out whether the
// simulated board can run, and reads files whole. run_program feeds the input and drains both
// outputs in one call, so a child that fills one pipe does not block the exchange. If the program
// cannot be started or the exchange fails, the status stays -1 and err holds GLib's reason.
outcome run_program(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                    const std::string &input)
{
    std::vector<const char *> args;
    for (const std::string &a : argv)
        args.push_back(a.c_str());
    args.push_back(nullptr);
    GSubprocessLauncher *launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
        G_SUBPROCESS_FLAGS_STDERR_PIPE));
    for (const std::string &e : env) {
        // The first equals sign ends the name, so a value may hold more of them.
        const size_t equals = e.find('=');
        g_subprocess_launcher_setenv(launcher, e.substr(0, equals).c_str(),
                                     e.substr(equals + 1).c_str(), TRUE);
    }
    outcome result;
    GError *error = nullptr;
    GSubprocess *process = g_subprocess_launcher_spawnv(launcher, args.data(), &error);
    g_object_unref(launcher);
    if (!process) {
        result.err = error->message;
        g_error_free(error);
        return result;
    }
    gchar *out = nullptr, *err = nullptr;
    // Output that is not valid UTF-8 also makes this fail.
    if (g_subprocess_communicate_utf8(process, input.c_str(), nullptr, &out, &err, &error)) {
        result.out = out ? out : "";
        result.err = err ? err : "";
        result.status = g_subprocess_get_if_exited(process)
                            ? g_subprocess_get_exit_status(process)
                            : 128 + g_subprocess_get_term_sig(process);
    } else {
        result.err = error->message;
        g_error_free(error);
    }
    g_free(out);
    g_free(err);
    g_object_unref(process);
    return result;
}

std::optional<std::string> board_unavailable()
{
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse is missing or not usable: the simulated board needs FUSE";
    if (geteuid() == 0)
        return std::nullopt;
    // The child tries the namespaces because unshare would change the test process itself for
    // good. _exit leaves without running the exit handlers or flushing the buffers copied from the
    // parent.
    const pid_t child = fork();
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "unprivileged user namespaces are not allowed here: the simulated board needs them";
    return std::nullopt;
}

std::string read_file(const std::string &path)
{
    gchar *contents = nullptr;
    // An unreadable file and an empty one give the same result.
    if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr))
        return "";
    std::string text(contents);
    g_free(contents);
    return text;
}
