// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "log_capture.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <glib.h>
#include <syslog.h>

namespace {

// The one store that keep_and_pass_on fills and take_log_messages empties. Being a function's
// static, it is built on first use, however early the first message comes.
std::vector<log_message> &kept()
{
    static std::vector<log_message> messages;
    return messages;
}

using vsyslog_function = void (*)(int, const char *, va_list);

// All four entry points below end here. Only the level is kept, while the C library gets the
// priority whole: LOG_USER | LOG_ERR is 8 + 3 = 11 and is kept as 3.
__attribute__((format(printf, 2, 0))) void keep_and_pass_on(int priority, const char *format,
                                                            va_list args)
{
    // The C library's own, found past this executable.
    static const auto real_vsyslog =
        reinterpret_cast<vsyslog_function>(dlsym(RTLD_NEXT, "vsyslog"));
    // %m stands for errno's text: keep errno for both formattings.
    const int error = errno;
    // A va_list can be walked only once, and the arguments are formatted twice: here and by the C
    // library.
    va_list copy;
    va_copy(copy, args);
    char *text = g_strdup_vprintf(format, copy);
    va_end(copy);
    kept().push_back({LOG_PRI(priority), text});
    g_free(text);
    errno = error;
    if (real_vsyslog)
        real_vsyslog(priority, format, args);
}

} // namespace

std::vector<log_message> take_log_messages()
{
    // Swapping with an empty vector hands over the messages and clears the store in one step, so
    // no message is returned twice.
    std::vector<log_message> taken;
    taken.swap(kept());
    return taken;
}

const char *priority_name(int priority)
{
    static const char *const names[] = {"emerg",   "alert",  "crit", "err",
                                        "warning", "notice", "info", "debug"};
    // LOG_PRI masks the facility off and leaves 0 to 7, so the index stays inside the eight names.
    return names[LOG_PRI(priority)];
}

// Fortified builds of the plug-in call these in place of syslog and vsyslog.
extern "C" __attribute__((format(printf, 3, 0))) void
__vsyslog_chk(int priority, int flag, const char *format, va_list args);
extern "C" __attribute__((format(printf, 3, 4))) void __syslog_chk(int priority, int flag,
                                                                   const char *format, ...);

extern "C" {

void vsyslog(int priority, const char *format, va_list args)
{
    keep_and_pass_on(priority, format, args);
}

void syslog(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    keep_and_pass_on(priority, format, args);
    va_end(args);
}

// The fortify flag is dropped: the message takes the same path as a plain vsyslog.
void __vsyslog_chk(int priority, int, const char *format, va_list args)
{
    keep_and_pass_on(priority, format, args);
}

void __syslog_chk(int priority, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    keep_and_pass_on(priority, format, args);
    va_end(args);
}
}
