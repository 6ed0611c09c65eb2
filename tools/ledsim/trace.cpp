/*
 * Records a board's writes and events as text lines stamped with the time since open(), each
 * flushed before the call returns. open() has to come first: it sets the start time and the stream
 * the other calls use, and without a stream they do nothing.
 */
#include "trace.h"

#include <cerrno>
#include <cstring>
#include <glib.h>

bool trace::open(const std::string &path, std::string &problem)
{
    start_us_ = g_get_monotonic_time();
    if (path.empty())
        return true;
    if (path == "-") {
        out_ = stderr;
        return true;
    }
    out_ = fopen(path.c_str(), "we");
    if (!out_) {
        problem = "cannot write the trace " + path + ": " + strerror(errno);
        return false;
    }
    owned_ = true;
    return true;
}

trace::~trace()
{
    if (owned_)
        fclose(out_);
}

void trace::stamp()
{
    const long long elapsed = g_get_monotonic_time() - start_us_;
    fprintf(out_, "%lld.%06lld ", elapsed / G_USEC_PER_SEC, elapsed % G_USEC_PER_SEC);
}

void trace::write(const std::string &led, const char *attribute, std::string_view bytes, int result)
{
    if (!out_)
        return;
    // g_strescape reads up to a terminating NUL, which a string_view need not have, hence the
    // copy.
    const std::string raw(bytes);
    char *escaped = g_strescape(raw.c_str(), nullptr);
    stamp();
    // A negative result is a negated errno: -22 is written as "-1 EINVAL".
    if (result >= 0)
        fprintf(out_, "%s/%s \"%s\" = %d\n", led.c_str(), attribute, escaped, result);
    else
        fprintf(out_, "%s/%s \"%s\" = -1 %s\n", led.c_str(), attribute, escaped,
                strerrorname_np(-result));
    g_free(escaped);
    fflush(out_);
}

void trace::event(const std::string &text)
{
    if (!out_)
        return;
    stamp();
    fprintf(out_, "%s\n", text.c_str());
    fflush(out_);
}
