// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "syslog_capture.h"

#include <cstdarg>
#include <glib.h>
#include <syslog.h>

// Takes the place of the C library's logging functions and keeps in memory what they are given.
// The four message functions pass their arguments to record, which formats the text and appends it
// to logged(); openlog, closelog and setlogmask add their names to a list of their own. Both lists
// are shared by the whole process, have no lock and grow until a caller clears them.
std::vector<log_line> &logged()
{
    // Built on first use, so a message logged while other static objects are being set up finds it
    // ready.
    static std::vector<log_line> lines;
    return lines;
}

std::vector<std::string> &log_configuration_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

std::string to_string(const std::vector<log_line> &lines)
{
    std::string out;
    for (const log_line &line : lines)
        out += "<" + std::to_string(line.priority) + "> " + line.text + "\n";
    return out;
}

namespace {

void record(int priority, const char *format, va_list args)
{
    // Formatted at once, because the arguments are valid only during the call.
    char *text = g_strdup_vprintf(format, args);
    logged().push_back({priority, text});
    g_free(text);
}

} // namespace

// Fortified builds call these in place of syslog and vsyslog.
extern "C" void __vsyslog_chk(int priority, int flag, const char *format, va_list args);
extern "C" void __syslog_chk(int priority, int flag, const char *format, ...);

extern "C" {

__attribute__((visibility("default"))) void vsyslog(int priority, const char *format, va_list args)
{
    record(priority, format, args);
}

__attribute__((visibility("default"))) void syslog(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    record(priority, format, args);
    va_end(args);
}

__attribute__((visibility("default"))) void __vsyslog_chk(int priority, int, const char *format,
                                                          va_list args)
{
    record(priority, format, args);
}

__attribute__((visibility("default"))) void __syslog_chk(int priority, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    record(priority, format, args);
    va_end(args);
}

__attribute__((visibility("default"))) void openlog(const char *, int, int)
{
    log_configuration_calls().push_back("openlog");
}

__attribute__((visibility("default"))) void closelog(void)
{
    log_configuration_calls().push_back("closelog");
}

__attribute__((visibility("default"))) int setlogmask(int mask)
{
    log_configuration_calls().push_back("setlogmask(" + std::to_string(mask) + ")");
    // All eight priorities, 0xff, as a process that never changed its mask would get back.
    return LOG_UPTO(LOG_DEBUG);
}
}
