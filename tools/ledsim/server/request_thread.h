// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <atomic>
#include <thread>

struct fuse_session;

// Serves a FUSE session on a thread of its own, as libfuse's one-thread
// loop does: a blocking read of /dev/fuse, the request, its reply, and
// nothing between, so that a request costs a read and a write whatever the
// main loop watches besides. `in_request` is set while a request is served.
class request_thread {
public:
    request_thread(struct fuse_session *fs, std::atomic<bool> &in_request);
    // Stops once the request being served, if any, is answered.
    ~request_thread();
    request_thread(const request_thread &) = delete;
    request_thread &operator=(const request_thread &) = delete;

private:
    void run();

    struct fuse_session *fs_;
    std::atomic<bool> &in_request_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};
