// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#define FUSE_USE_VERSION 35
#include "server/run.h"

#include "model/board_file.h"
#include "server/board_fs.h"
#include "server/control.h"
#include "server/private_sys.h"
#include "server/sandboxed_command.h"
#include "server/trigger_timers.h"
#include "view/live_view.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuse_lowlevel.h>
#include <glib-unix.h>
#include <glib.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int SETUP_FAILED = 125;
constexpr const char *FUSE_DEVICE = "/dev/fuse";
// A few tens of frames a second at most.
constexpr guint VIEW_FRAME_MS = 40;

struct session {
    explicit session(bool virtual_clock)
    {
        board.clock = board_clock(virtual_clock);
    }
    served_board board;
    control_server control;
    std::unique_ptr<live_view> view;
    struct fuse_session *fs = nullptr;
    struct fuse_buf request = {};
    GMainLoop *loop = nullptr;
    guint fuse_watch = 0;
    guint advance_source = 0;
    pid_t child = -1;
    int child_alive_fd = -1;
    int status = SETUP_FAILED;
};

int fail(const std::string &problem)
{
    fprintf(stderr, "ledsim: %s\n", problem.c_str());
    return SETUP_FAILED;
}

bool open_recording(served_board &board, const run_options &options, std::string &problem)
{
    if (options.record_path.empty())
        return true;
    std::vector<std::string> names;
    std::vector<unsigned long> maxima;
    for (const sim_led &led : board.state.leds) {
        names.push_back(led.name);
        maxima.push_back(led.max_brightness);
    }
    char *board_name = g_path_get_basename(options.board_path.c_str());
    board.recording = std::make_unique<recorder>(board_name, names, maxima);
    g_free(board_name);
    return board.recording->open(options.record_path, problem);
}

// The trace and the recording follow every change the board shows, from
// what it shows at the start.
void trace_what_is_shown(served_board &board)
{
    add_change_listener(board.state, [&board](const led_change &c) {
        board.writes.shows(c.at, *c.led, c.cause);
        if (board.recording)
            board.recording->shows(c.at, c.index, c.after.brightness, c.after.trigger,
                                   c.cause == change_cause::kernel);
    });
}

gboolean on_fuse_request(int, GIOCondition, gpointer data)
{
    auto &s = *static_cast<session *>(data);
    const int received = fuse_session_receive_buf(s.fs, &s.request);
    if (received == -EINTR || received == -EAGAIN)
        return G_SOURCE_CONTINUE;
    if (received <= 0) {
        // Unmounted under us: nothing more to serve, but the command may
        // still run.
        s.fuse_watch = 0;
        return G_SOURCE_REMOVE;
    }
    s.board.request_waiting = true;
    fuse_session_process_buf(s.fs, &s.request);
    s.board.request_waiting = false;
    return G_SOURCE_CONTINUE;
}

gboolean on_advance(gpointer data)
{
    auto &s = *static_cast<session *>(data);
    if (s.control.carry_on_advance(s.board))
        return G_SOURCE_CONTINUE;
    s.advance_source = 0;
    return G_SOURCE_REMOVE;
}

gboolean on_control_request(int, GIOCondition, gpointer data)
{
    auto &s = *static_cast<session *>(data);
    s.control.serve(s.board);
    bool advancing;
    {
        const std::lock_guard<std::mutex> hold(s.board.lock);
        advancing = s.board.advancing_to.has_value();
    }
    // Below the file system's and the signals' priority: they are answered
    // while an advance goes on.
    if (advancing && !s.advance_source)
        s.advance_source = g_idle_add(on_advance, &s);
    return G_SOURCE_CONTINUE;
}

void on_child_exit(GPid, int wait_status, gpointer data)
{
    auto &s = *static_cast<session *>(data);
    s.status = WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
    g_main_loop_quit(s.loop);
}

// Requests to stop are passed on to the command, and the board stays up
// until it has ended.
gboolean on_stop_signal(gpointer data)
{
    const pid_t child = static_cast<session *>(data)->child;
    if (child > 0)
        kill(child, SIGTERM);
    return G_SOURCE_CONTINUE;
}

gboolean on_view_frame(gpointer data)
{
    static_cast<session *>(data)->view->refresh();
    return G_SOURCE_CONTINUE;
}

gboolean on_window_change(gpointer data)
{
    static_cast<session *>(data)->view->resize();
    return G_SOURCE_CONTINUE;
}

volatile sig_atomic_t interrupted_child = -1;
volatile sig_atomic_t command_has_own_terminal = 0;

// SIGINT is passed on as itself, so that the command ends as interrupted.
// A terminal's Ctrl-C reaches the command directly, so only one a process
// sent (kill, timeout -s INT) is passed on, unless the view gave the
// command a terminal of its own, which nothing else can interrupt; GLib's
// signal sources do not tell the sender, so this handler is installed by
// hand.
void on_interrupt(int, siginfo_t *info, void *)
{
    if ((info->si_code <= 0 || command_has_own_terminal) && interrupted_child > 0)
        kill(static_cast<pid_t>(interrupted_child), SIGINT);
}

void pass_interrupts_on()
{
    struct sigaction action = {};
    action.sa_sigaction = on_interrupt;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void serve_until_command_ends(session &s, char **command)
{
    s.loop = g_main_loop_new(nullptr, FALSE);
    s.fuse_watch = g_unix_fd_add(fuse_session_fd(s.fs), G_IO_IN, on_fuse_request, &s);
    const guint watches[] = {
        g_unix_fd_add(s.control.fd(), G_IO_IN, on_control_request, &s),
        g_unix_signal_add(SIGTERM, on_stop_signal, &s),
        g_unix_signal_add(SIGHUP, on_stop_signal, &s),
    };
    pass_interrupts_on();
    std::vector<guint> view_watches;
    if (s.view) {
        s.view->start();
        view_watches = {g_timeout_add(VIEW_FRAME_MS, on_view_frame, &s),
                        g_unix_signal_add(SIGWINCH, on_window_change, &s)};
    }
    g_setenv(CONTROL_VARIABLE, s.control.variable().c_str(), TRUE);
    const int command_terminal = s.view ? s.view->command_terminal() : -1;
    command_has_own_terminal = command_terminal >= 0;
    s.child = start_command(command, s.child_alive_fd, command_terminal);
    interrupted_child = s.child;
    if (s.child < 0) {
        fail(std::string("cannot start the command: ") + strerror(errno));
    } else {
        g_child_watch_add(s.child, on_child_exit, &s);
        g_main_loop_run(s.loop);
    }
    for (guint id : watches)
        g_source_remove(id);
    for (guint id : view_watches)
        g_source_remove(id);
    if (s.view)
        s.view->stop();
    if (s.fuse_watch)
        g_source_remove(s.fuse_watch);
    if (s.advance_source)
        g_source_remove(s.advance_source);
    g_main_loop_unref(s.loop);
    if (s.child_alive_fd >= 0)
        close(s.child_alive_fd);
}

// Whether `a` and `b` would be written as one file: the same regular file,
// or, not there yet, the same name made absolute. Devices, pipes and
// standard error take both as they come.
bool one_file(const std::string &a, const std::string &b)
{
    struct stat file_a, file_b;
    const bool a_exists = stat(a.c_str(), &file_a) == 0, b_exists = stat(b.c_str(), &file_b) == 0;
    if (a_exists && b_exists)
        return S_ISREG(file_a.st_mode) && file_a.st_dev == file_b.st_dev &&
               file_a.st_ino == file_b.st_ino;
    if (a_exists || b_exists)
        return false;
    char *absolute_a = g_canonicalize_filename(a.c_str(), nullptr);
    char *absolute_b = g_canonicalize_filename(b.c_str(), nullptr);
    const bool same = strcmp(absolute_a, absolute_b) == 0;
    g_free(absolute_a);
    g_free(absolute_b);
    return same;
}

// Checked before anything is written: a trace and a recording in one file
// make neither, and either over the board destroys its description.
bool outputs_are_apart(const run_options &options, std::string &problem)
{
    const bool trace_is_a_file = !options.trace_path.empty() && options.trace_path != "-";
    const bool recording = !options.record_path.empty();
    if (trace_is_a_file && recording && one_file(options.trace_path, options.record_path))
        problem =
            "--trace and --record name one file, " + options.record_path + ": each needs its own";
    else if (trace_is_a_file && one_file(options.trace_path, options.board_path))
        problem = "--trace " + options.trace_path + " is the board's own description";
    else if (recording && one_file(options.record_path, options.board_path))
        problem = "--record " + options.record_path + " is the board's own description";
    return problem.empty();
}

// libfuse's own message would not say how to fix it.
bool fuse_device_usable(std::string &problem)
{
    if (access(FUSE_DEVICE, R_OK | W_OK) == 0)
        return true;
    problem = std::string("cannot use ") + FUSE_DEVICE + ": " + strerror(errno) +
              "\nFUSE must be available to this user: load the fuse module, and make " +
              FUSE_DEVICE + " mode 0666 as Debian does (chmod 0666 " + FUSE_DEVICE + ").";
    return false;
}

} // namespace

int run_on_board(const run_options &options)
{
    session s(options.virtual_clock);
    std::string problem;
    if (!outputs_are_apart(options, problem) ||
        !load_board(options.board_path.c_str(), s.board.state, problem) ||
        !fuse_device_usable(problem) || !s.board.writes.open(options.trace_path, problem) ||
        !open_recording(s.board, options, problem) || !enter_private_sys(problem) ||
        !s.control.open(problem))
        return fail(problem);

    s.fs = new_board_fs(s.board);
    if (!s.fs)
        return fail("cannot create the board's file system");
    if (fuse_session_mount(s.fs, SYS_DIR) != 0) {
        fuse_session_destroy(s.fs);
        return fail("cannot mount the board at /sys");
    }
    trace_what_is_shown(s.board);
    if (options.view)
        s.view = std::make_unique<live_view>(s.board, options.board_path);
    {
        const trigger_timers timers(s.board);
        serve_until_command_ends(s, options.command);
    }
    fuse_session_unmount(s.fs);
    fuse_session_destroy(s.fs);
    free(s.request.mem);
    // An incomplete record fails the run, whatever the command did.
    if (s.board.recording && !s.board.recording->finish(s.board.clock.now(), problem))
        return fail(problem);
    return s.board.writes.failed() ? SETUP_FAILED : s.status;
}
