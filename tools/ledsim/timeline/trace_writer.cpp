// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "timeline/trace_writer.h"

#include <cerrno>
#include <cstring>
#include <glib.h>

bool trace::open(const std::string &path, std::string &problem)
{
    path_ = path == "-" ? "standard error" : path;
    if (path.empty())
        return true;
    if (path == "-") {
        out_ = stderr;
        fprintf(out_, "%s\n", TRACE_HEADER);
        end_line();
        return true;
    }
    if (!file_.open(path, problem))
        return false;
    out_ = file_.stream();
    fprintf(out_, "%s\n", TRACE_HEADER);
    return true;
}

const output_file *trace::file() const
{
    return file_.is_open() ? &file_ : nullptr;
}

bool trace::publish(std::string &problem)
{
    return !file_.is_open() || file_.publish(problem);
}

bool trace::failed() const
{
    return failed_;
}

// Lines are flushed one by one, so that the first that cannot be written is
// reported while the command still runs.
void trace::end_line()
{
    if (fflush(out_) == 0 && !ferror(out_))
        return;
    const int error = errno;
    if (failed_)
        return;
    failed_ = true;
    fprintf(stderr, "ledsim: cannot write the trace %s: %s\n", path_.c_str(), strerror(error));
}

// A line's time: the board's seconds, to the microsecond.
std::string trace::stamp(usec at)
{
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%lld.%06lld ", at / G_USEC_PER_SEC, at % G_USEC_PER_SEC);
    return seconds;
}

namespace {

// C escapes for anything but printable ASCII, NUL bytes included.
std::string escaped(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        if (c == '\n')
            text += "\\n";
        else if (c == '"' || c == '\\')
            text += std::string("\\") + c;
        else if (g_ascii_isprint(c))
            text += c;
        else {
            char octal[5];
            snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
            text += octal;
        }
    }
    return text;
}

const char *cause_name(change_cause cause)
{
    switch (cause) {
    case change_cause::board:
        return "board";
    case change_cause::write:
        return "write";
    case change_cause::kernel:
        return "kernel";
    }
    return "";
}

} // namespace

void trace::write(usec at, const std::string &led, const char *attribute, std::string_view bytes,
                  int result)
{
    if (!out_)
        return;
    fputs(stamp(at).c_str(), out_);
    fprintf(out_, "write %s/%s \"%s\" = ", led.c_str(), attribute, escaped(bytes).c_str());
    if (result >= 0)
        fprintf(out_, "%d\n", result);
    else
        fprintf(out_, "-1 %s\n", strerrorname_np(-result));
    fputs(shown_by_write_.c_str(), out_);
    shown_by_write_.clear();
    end_line();
}

void trace::event(usec at, const std::string &text)
{
    if (!out_)
        return;
    fprintf(out_, "%s%s\n", stamp(at).c_str(), text.c_str());
    end_line();
}

void trace::shows(usec at, const sim_led &led, change_cause cause)
{
    if (!out_)
        return;
    std::pair<unsigned long, std::string> now(led.brightness, led.trigger);
    const auto last = shown_.find(led.name);
    if (last != shown_.end() && last->second == now)
        return;
    const std::string line = stamp(at) + "shows " + led.name + " " + std::to_string(now.first) +
                             "/" + std::to_string(led.max_brightness) + " " +
                             (now.second.empty() ? "none" : now.second) + " by " +
                             cause_name(cause) + "\n";
    shown_[led.name] = std::move(now);
    // A write is told as it happens, before the write line is: what it
    // showed follows that line.
    if (cause == change_cause::write) {
        shown_by_write_ += line;
        return;
    }
    fputs(line.c_str(), out_);
    end_line();
}
