// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// `ledsim run` put together: the server, the trace and the recording on the
// board's changes, the live view and the web view. Each part knows nothing
// of the others.
#include "run.h"

#include "common/output_file.h"
#include "server/board_server.h"
#include "timeline/recording.h"
#include "timeline/trace_writer.h"
#include "view/live_view.h"
#include "web/web_view.h"

#include <cstdio>
#include <glib.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int SETUP_FAILED = 125;

int fail(const std::string &problem)
{
    fprintf(stderr, "ledsim: %s\n", problem.c_str());
    return SETUP_FAILED;
}

// Checked before anything is published: a trace and a recording in one
// file make neither, and either over the board destroys its description.
bool outputs_are_apart(const trace &writes, const recorder *recording, const run_options &options,
                       std::string &problem)
{
    const output_file *trace_file = writes.file();
    const output_file *recording_file = recording ? &recording->file() : nullptr;
    if (trace_file && recording_file && trace_file->same_target(*recording_file))
        problem =
            "--trace and --record name one file, " + options.record_path + ": each needs its own";
    else if (trace_file && trace_file->replaces(options.board_path))
        problem = "--trace " + options.trace_path + " is the board's own description";
    else if (recording_file && recording_file->replaces(options.board_path))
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
        writes.shows(c.at, c.index, *c.led, c.cause);
        if (recording)
            recording->shows(c.at, c.index, c.after.brightness, c.after.trigger,
                             c.cause == change_cause::kernel);
    });
    // What the board shows at the start, before the command can look.
    writes.flush();
}

} // namespace

int run_on_board(const run_options &options)
{
    trace writes;
    board_server server(options.virtual_clock, writes);
    std::unique_ptr<recorder> recording;
    std::string problem;
    if (!server.load(options.board_path, problem) || !writes.open(options.trace_path, problem))
        return fail(problem);
    if (!options.record_path.empty() &&
        !(recording = open_recording(server.model(), options, problem)))
        return fail(problem);
    // The files are put in their places once the board is up.
    if (!outputs_are_apart(writes, recording.get(), options, problem) || !server.mount(problem) ||
        !writes.publish(problem) || (recording && !recording->publish(problem)))
        return fail(problem);
    follow_changes(server, writes, recording.get());

    std::unique_ptr<web_view> web;
    if (options.web) {
        char *title = g_path_get_basename(options.board_path.c_str());
        web = std::make_unique<web_view>(
            server.model(), server.lock(), [&server] { return server.now(); },
            options.virtual_clock, title, options.web_address);
        g_free(title);
        if (!web->start(problem))
            return fail(problem);
    }
    std::unique_ptr<live_view> view;
    if (options.view) {
        view = std::make_unique<live_view>(server.model(), server.lock(), options.board_path);
        view->start();
    }
    const int status = server.run(options.command, view ? view->command_terminal() : -1);
    view.reset();
    if (web)
        web->finish();
    // An incomplete record fails the run, whatever the command did.
    if (recording && !recording->finish(server.now(), problem))
        return fail(problem);
    return writes.failed() ? SETUP_FAILED : status;
}
