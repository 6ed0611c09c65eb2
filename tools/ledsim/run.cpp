// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// `ledsim run` put together: the server, the trace and the recording on the
// board's changes, and the view. Each part knows nothing of the others.
#include "run.h"

#include "server/board_server.h"
#include "timeline/recording.h"
#include "timeline/trace_writer.h"
#include "view/live_view.h"

#include <cstdio>
#include <cstring>
#include <glib.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int SETUP_FAILED = 125;

int fail(const std::string &problem)
{
    fprintf(stderr, "ledsim: %s\n", problem.c_str());
    return SETUP_FAILED;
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

std::unique_ptr<recorder> open_recording(const board &b, const run_options &options,
                                         std::string &problem)
{
    std::vector<std::string> names;
    std::vector<unsigned long> maxima;
    for (const sim_led &led : b.leds) {
        names.push_back(led.name);
        maxima.push_back(led.max_brightness);
    }
    char *board_name = g_path_get_basename(options.board_path.c_str());
    auto recording = std::make_unique<recorder>(board_name, names, maxima);
    g_free(board_name);
    if (!recording->open(options.record_path, problem))
        recording.reset();
    return recording;
}

// The trace and the recording follow every change the board shows, from
// what it shows at the start.
void follow_changes(board_server &server, trace &writes, recorder *recording)
{
    const std::lock_guard<std::mutex> hold(server.lock());
    add_change_listener(server.model(), [&writes, recording](const led_change &c) {
        writes.shows(c.at, *c.led, c.cause);
        if (recording)
            recording->shows(c.at, c.index, c.after.brightness, c.after.trigger,
                             c.cause == change_cause::kernel);
    });
}

} // namespace

int run_on_board(const run_options &options)
{
    trace writes;
    board_server server(options.virtual_clock, writes);
    std::unique_ptr<recorder> recording;
    std::string problem;
    if (!outputs_are_apart(options, problem) || !server.load(options.board_path, problem) ||
        !writes.open(options.trace_path, problem))
        return fail(problem);
    if (!options.record_path.empty() &&
        !(recording = open_recording(server.model(), options, problem)))
        return fail(problem);
    if (!server.mount(problem))
        return fail(problem);
    follow_changes(server, writes, recording.get());

    std::unique_ptr<live_view> view;
    if (options.view) {
        view = std::make_unique<live_view>(server.model(), server.lock(), options.board_path);
        view->start();
    }
    const int status = server.run(options.command, view ? view->command_terminal() : -1);
    view.reset();
    // An incomplete record fails the run, whatever the command did.
    if (recording && !recording->finish(server.now(), problem))
        return fail(problem);
    return writes.failed() ? SETUP_FAILED : status;
}
