// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#define FUSE_USE_VERSION 35
#include "server/board_server.h"

#include "model/board_file.h"
#include "server/board_fs.h"
#include "server/control.h"
#include "server/private_sys.h"
#include "server/request_thread.h"
#include "server/sandboxed_command.h"
#include "server/trigger_timers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fuse_lowlevel.h>
#include <glib-unix.h>
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int SETUP_FAILED = 125;
constexpr const char *FUSE_DEVICE = "/dev/fuse";

} // namespace

// What serving the board takes, for the main loop's callbacks. The file
// system's requests are served on a thread of their own (request_thread.h),
// the control channel, the signals and the command on the main loop.
struct board_session {
    board_session(bool virtual_clock, trace &requests) : board(requests)
    {
        board.clock = board_clock(virtual_clock);
    }
    served_board board;
    control_server control;
    struct fuse_session *fs = nullptr;
    bool mounted = false;
    GMainLoop *loop = nullptr;
    guint advance_source = 0;
    pid_t child = -1;
    int child_alive_fd = -1;
    int status = SETUP_FAILED;
};

namespace {

gboolean on_advance(gpointer data)
{
    auto &s = *static_cast<board_session *>(data);
    if (s.control.carry_on_advance(s.board))
        return G_SOURCE_CONTINUE;
    s.advance_source = 0;
    return G_SOURCE_REMOVE;
}

gboolean on_control_request(int, GIOCondition, gpointer data)
{
    auto &s = *static_cast<board_session *>(data);
    s.control.serve(s.board);
    bool advancing;
    {
        const std::lock_guard<std::mutex> hold(s.board.lock);
        advancing = s.board.advancing_to.has_value();
    }
    // In stretches at idle priority, letting go of the board between them:
    // signals, the control channel and file requests are answered while an
    // advance goes on.
    if (advancing && !s.advance_source)
        s.advance_source = g_idle_add(on_advance, &s);
    return G_SOURCE_CONTINUE;
}

void on_child_exit(GPid, int wait_status, gpointer data)
{
    auto &s = *static_cast<board_session *>(data);
    s.status = WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
    g_main_loop_quit(s.loop);
}

// Requests to stop are passed on to the command, and the board stays up
// until it has ended.
gboolean on_stop_signal(gpointer data)
{
    const pid_t child = static_cast<board_session *>(data)->child;
    if (child > 0)
        kill(child, SIGTERM);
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

// Serves the board on the main loop, the request thread and the timer
// thread until the command has ended.
void serve_command(board_session &s)
{
    const request_thread requests(s.fs, s.board.request_waiting);
    const trigger_timers timers(s.board);
    const guint watches[] = {
        g_unix_fd_add(s.control.fd(), G_IO_IN, on_control_request, &s),
        g_unix_signal_add(SIGTERM, on_stop_signal, &s),
        g_unix_signal_add(SIGHUP, on_stop_signal, &s),
    };
    // Those that came meanwhile are handled now.
    const sigset_t stop = stop_signals();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    g_child_watch_add(s.child, on_child_exit, &s);
    g_main_loop_run(s.loop);
    for (guint id : watches)
        g_source_remove(id);
    if (s.advance_source)
        g_source_remove(s.advance_source);
}

// The command is started before any thread of the board's (the request
// and timer threads, GLib's signal thread); its process allocates nothing
// until it execs, for the threads of --web and --view that may run.
void serve_until_command_ends(board_session &s, char **command, int command_terminal)
{
    s.loop = g_main_loop_new(nullptr, FALSE);
    pass_interrupts_on();
    g_setenv(CONTROL_VARIABLE, s.control.variable().c_str(), TRUE);
    command_has_own_terminal = command_terminal >= 0;
    const sigset_t stop = stop_signals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stop, &before);
    s.child = start_command(command, s.child_alive_fd, command_terminal);
    interrupted_child = s.child;
    if (s.child < 0)
        fprintf(stderr, "ledsim: cannot start the command: %s\n", strerror(errno));
    else
        serve_command(s);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    g_main_loop_unref(s.loop);
    if (s.child_alive_fd >= 0)
        close(s.child_alive_fd);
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

board_server::board_server(bool virtual_clock, trace &requests)
    : s_(std::make_unique<board_session>(virtual_clock, requests))
{
}

board_server::~board_server()
{
    if (s_->mounted)
        fuse_session_unmount(s_->fs);
    if (s_->fs)
        fuse_session_destroy(s_->fs);
}

bool board_server::load(const std::string &board_path, std::string &problem)
{
    return load_board(board_path.c_str(), s_->board.state, problem) && fuse_device_usable(problem);
}

bool board_server::mount(std::string &problem)
{
    if (!enter_private_sys(problem) || !s_->control.open(problem))
        return false;
    s_->fs = new_board_fs(s_->board);
    if (!s_->fs) {
        problem = "cannot create the board's file system";
        return false;
    }
    s_->mounted = fuse_session_mount(s_->fs, SYS_DIR) == 0;
    if (!s_->mounted)
        problem = "cannot mount the board at /sys";
    return s_->mounted;
}

board &board_server::model()
{
    return s_->board.state;
}

std::mutex &board_server::lock()
{
    return s_->board.lock;
}

usec board_server::now() const
{
    return s_->board.clock.now();
}

int board_server::run(char **command, int command_terminal)
{
    serve_until_command_ends(*s_, command, command_terminal);
    return s_->status;
}
