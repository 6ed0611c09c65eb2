// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#define FUSE_USE_VERSION 35
#include "server/request_thread.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fuse_lowlevel.h>
#include <pthread.h>

namespace {

// Interrupts the thread's read when it is to stop. A signal that comes
// just before the read begins is lost, so it is sent again until the
// thread has stopped.
const int WAKE_SIGNAL = SIGRTMIN;
constexpr auto WAKE_AGAIN = std::chrono::milliseconds(1);

void on_wake(int) {}

} // namespace

request_thread::request_thread(struct fuse_session *fs, std::atomic<bool> &in_request)
    : fs_(fs), in_request_(in_request)
{
    struct sigaction action = {};
    action.sa_handler = on_wake; // without SA_RESTART: the read ends with EINTR
    sigemptyset(&action.sa_mask);
    sigaction(WAKE_SIGNAL, &action, nullptr);
    // The process's signals are the main loop's: the thread takes none
    // but its own.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread(&request_thread::run, this);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

request_thread::~request_thread()
{
    stopping_ = true;
    while (!done_) {
        pthread_kill(thread_.native_handle(), WAKE_SIGNAL);
        std::this_thread::sleep_for(WAKE_AGAIN);
    }
    thread_.join();
}

void request_thread::run()
{
    sigset_t wake;
    sigemptyset(&wake);
    sigaddset(&wake, WAKE_SIGNAL);
    pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
    struct fuse_buf request = {};
    while (!stopping_) {
        const int received = fuse_session_receive_buf(fs_, &request);
        if (received == -EINTR || received == -EAGAIN)
            continue;
        // Unmounted under us: nothing more to serve, but the command may
        // still run.
        if (received <= 0)
            break;
        in_request_ = true;
        fuse_session_process_buf(fs_, &request);
        in_request_ = false;
    }
    free(request.mem);
    done_ = true;
}
