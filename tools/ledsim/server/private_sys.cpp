// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/private_sys.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string failure(const char *what, int error)
{
    return std::string(what) + ": " + strerror(error);
}

// Writes a file of /proc below `dir` (or a path from the root), without
// allocating.
bool write_file(int dir, const char *path, const char *text)
{
    const int fd = openat(dir, path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t length = strlen(text);
    const bool ok = write(fd, text, length) == static_cast<ssize_t>(length);
    close(fd);
    return ok;
}

// "ID ID 1": the one id mapped to itself. No snprintf: it may allocate.
void map_of_one(unsigned long id, char (&text)[64])
{
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + id % 10);
        id /= 10;
    } while (id != 0);
    size_t at = 0;
    for (int copy = 0; copy < 2; ++copy) {
        for (size_t i = count; i > 0; --i)
            text[at++] = digits[i - 1];
        text[at++] = ' ';
    }
    text[at++] = '1';
    text[at] = '\0';
}

bool unshare_user_and_mounts()
{
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
}

// Enters a new user namespace (and mount namespace in it), and has a
// helper left behind in the parent namespace map every id into it: only a
// process with the capabilities there may. It reaches the maps through
// this process's /proc directory, opened before. `entered` says whether
// the namespace was made; false when the map was not written (a container
// may hold fewer ids).
bool enter_with_all_ids(bool &entered)
{
    int go[2];
    if (pipe2(go, O_CLOEXEC) != 0)
        return false;
    const int own_proc = open("/proc/self", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const pid_t helper = own_proc < 0 ? -1 : fork();
    if (helper == 0) {
        close(go[1]);
        char byte;
        const char *const all_ids = "0 0 4294967295";
        _exit(read(go[0], &byte, 1) == 1 && write_file(own_proc, "uid_map", all_ids) &&
                      write_file(own_proc, "gid_map", all_ids)
                  ? 0
                  : 1);
    }
    if (own_proc >= 0)
        close(own_proc);
    close(go[0]);
    entered = unshare_user_and_mounts();
    const bool told = helper > 0 && entered && write(go[1], "", 1) == 1;
    close(go[1]);
    int status = 1;
    if (helper > 0)
        waitpid(helper, &status, 0);
    return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string user_namespace_refused(int error)
{
    return USERNS_REFUSED + std::string(strerror(error)) + USERNS_ADVICE;
}

int enter_user_namespace()
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // Root keeps every id, so that its command may give the board's files
    // to any group, as a udev rule's chgrp does; anyone else maps only
    // their own.
    bool entered = false;
    if (uid == 0 && enter_with_all_ids(entered))
        return 0;
    if (!entered && !unshare_user_and_mounts())
        return errno;
    char uid_map[64];
    char gid_map[64];
    map_of_one(uid, uid_map);
    map_of_one(gid, gid_map);
    // The kernel demands that setgroups is denied before an unprivileged
    // process may map its group.
    if (!write_file(AT_FDCWD, "/proc/self/uid_map", uid_map) ||
        !write_file(AT_FDCWD, "/proc/self/setgroups", "deny") ||
        !write_file(AT_FDCWD, "/proc/self/gid_map", gid_map))
        return errno;
    return 0;
}

bool enter_private_sys(std::string &problem)
{
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            problem = failure("cannot create a mount namespace", errno);
            return false;
        }
    } else if (const int error = enter_user_namespace()) {
        problem = user_namespace_refused(error);
        return false;
    }
    // Private, so that no mount made here propagates back to the system.
    if (mount("none", "/", "none", MS_REC | MS_PRIVATE, nullptr) != 0) {
        problem = failure("cannot make the mounts private", errno);
        return false;
    }
    // All of /sys: the machine's LED files are under /sys/devices too.
    if (mount("tmpfs", "/sys", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=755") != 0) {
        problem = failure("cannot mount a tmpfs over /sys", errno);
        return false;
    }
    return true;
}
