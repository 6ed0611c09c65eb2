// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// Feeds ledsim's readers any file: the first byte picks a trace ('t') or a
// recording (anything else), the rest is the file. Whatever comes in, the
// reader ends, refuses with "FILE:..." or gives a timeline in time order
// whose indices hold; a recording read matches itself, exactly and with
// the default tolerances and is written as VCD beside itself; a trace
// read is written as VCD.
#include "timeline/recording.h"
#include "timeline/recording_diff.h"
#include "timeline/trace_reader.h"
#include "view/vcd.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <glib.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.substr(0, 400).c_str());
    std::abort();
}

// A picture is a regular file, replaced at once: one in a directory of
// the fuzzer's own, made anew by each input.
std::string vcd_path()
{
    char *dir = g_dir_make_tmp("timeline_fuzzer-XXXXXX", nullptr);
    if (!dir)
        std::abort();
    const std::string path = std::string(dir) + "/timeline.vcd";
    g_free(dir);
    return path;
}

const std::string &vcd()
{
    static const std::string path = vcd_path();
    return path;
}

void check_trace(const char *path)
{
    timeline t;
    std::string problem;
    if (!read_timeline(path, t, problem)) {
        if (problem.rfind(path, 0) != 0)
            fail("a refusal that does not name the file", problem);
        return;
    }
    long long last = 0;
    for (const shown &change : t.changes) {
        if (change.at_us < last)
            fail("a timeline out of time order", std::to_string(change.at_us));
        last = change.at_us;
        if (change.led >= t.leds.size() || change.trigger >= t.triggers.size() ||
            change.value.max == 0)
            fail("a change whose LED, trigger or maximum does not hold", t.leds.back());
    }
    if (write_trace_vcd(path, vcd().c_str()) != 0)
        fail("a timeline read that cannot be written as VCD", path);
}

void check_recording(const char *path)
{
    recording r;
    std::string problem;
    if (!read_recording(path, r, problem)) {
        if (problem.rfind(path, 0) != 0)
            fail("a refusal that does not name the file", problem);
        return;
    }
    for (const recorded_change &c : r.changes) {
        if (c.led >= r.leds.size() || c.trigger >= r.triggers.size() || c.at_ms > r.end_ms)
            fail("a change whose LED, trigger or time does not hold", std::to_string(c.line));
    }
    diff_options exact;
    exact.tolerance_ms = 0;
    if (!diff_recordings(r, r, exact).empty())
        fail("a recording that differs from itself, exactly", diff_recordings(r, r, exact)[0].text);
    if (!diff_recordings(r, r, diff_options{}).empty())
        fail("a recording that differs from itself", diff_recordings(r, r, diff_options{})[0].text);
    if (write_recordings_vcd({path, path}, vcd().c_str()) != 0)
        fail("a recording read that cannot be written as VCD beside itself", path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int fd = memfd_create("timeline", MFD_CLOEXEC);
    if (fd < 0 || write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (data[0] == 't')
        check_trace(path.c_str());
    else
        check_recording(path.c_str());
    close(fd);
    return 0;
}
