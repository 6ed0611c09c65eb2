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
    out_ = fopen(path.c_str(), "we");
    if (!out_) {
        problem = "cannot write the trace " + path + ": " + strerror(errno);
        return false;
    }
    owned_ = true;
    fprintf(out_, "%s\n", TRACE_HEADER);
    end_line();
    return true;
}

trace::~trace()
{
    if (owned_)
        fclose(out_);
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

void trace::stamp(usec at)
{
    fprintf(out_, "%lld.%06lld ", at / G_USEC_PER_SEC, at % G_USEC_PER_SEC);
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
    stamp(at);
    fprintf(out_, "write %s/%s \"%s\" = ", led.c_str(), attribute, escaped(bytes).c_str());
    if (result >= 0)
        fprintf(out_, "%d\n", result);
    else
        fprintf(out_, "-1 %s\n", strerrorname_np(-result));
    end_line();
}

void trace::event(usec at, const std::string &text)
{
    if (!out_)
        return;
    stamp(at);
    fprintf(out_, "%s\n", text.c_str());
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
    stamp(at);
    fprintf(out_, "shows %s %lu/%lu %s by %s\n", led.name.c_str(), now.first, led.max_brightness,
            now.second.empty() ? "none" : now.second.c_str(), cause_name(cause));
    end_line();
    shown_[led.name] = std::move(now);
}
