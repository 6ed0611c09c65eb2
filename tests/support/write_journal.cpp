// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "write_journal.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

// Stands in front of pwrite and pwrite64 and notes each successful call in a list shared by the
// process. Both pass the call on to the next definition in the search order and return its result
// unchanged; file_of names the file from the descriptor alone.
std::vector<file_write> &journal()
{
    static std::vector<file_write> writes;
    return writes;
}

std::string to_string(const std::vector<file_write> &writes)
{
    std::string out;
    for (const file_write &w : writes)
        out += w.file + " <- \"" + w.bytes + "\"\n";
    return out;
}

namespace {

// "/tmp/umockdev.X/sys/devices/power:red/brightness" -> "power:red/brightness"
std::string file_of(int fd)
{
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return "fd " + std::to_string(fd);
    std::string path(target, static_cast<size_t>(n));
    const size_t attr = path.rfind('/');
    // The second search starts just before the last slash: in "/a/b/c" attr is 4 and dir is 2,
    // which leaves "b/c".
    const size_t dir = attr == std::string::npos || attr == 0 ? 0 : path.rfind('/', attr - 1);
    return dir == std::string::npos ? path : path.substr(dir + 1);
}

template <typename F> F real(const char *name)
{
    // RTLD_NEXT skips this executable; a plain lookup could return the wrapper itself, which would
    // then call itself without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// pwrite and pwrite64 differ in their offset type on 32-bit targets.
template <typename offset_type>
ssize_t journalled(ssize_t (*write)(int, const void *, size_t, offset_type), int fd,
                   const void *buf, size_t count, offset_type offset)
{
    const ssize_t result = write(fd, buf, count, offset);
    // A failed write leaves no entry, and its errno reaches the caller untouched.
    if (result >= 0)
        journal().push_back({file_of(fd), std::string(static_cast<const char *>(buf), count)});
    return result;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) ssize_t pwrite(int fd, const void *buf, size_t count,
                                                      off_t offset)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    return journalled(next, fd, buf, count, offset);
}

__attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void *buf, size_t count,
                                                        off64_t offset)
{
    static auto next = real<ssize_t (*)(int, const void *, size_t, off64_t)>("pwrite64");
    return journalled(next, fd, buf, count, offset);
}
}
