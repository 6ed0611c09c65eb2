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

const char *const USERNS_REFUSED =
    "cannot create a user namespace: %s.\n"
    "This system does not allow unprivileged user namespaces. Allow them with\n"
    "  sysctl -w kernel.unprivileged_userns_clone=1   (where that setting exists)\n"
    "  sysctl -w user.max_user_namespaces=15000       (where it is 0)\n"
    "  sysctl -w kernel.apparmor_restrict_unprivileged_userns=0   (where AppArmor restricts "
    "them)\n"
    "or run ledsim as root.";

std::string failure(const char *what, int error)
{
    return std::string(what) + ": " + strerror(error);
}

bool write_file(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

std::string userns_refused(int error)
{
    char text[1024];
    snprintf(text, sizeof text, USERNS_REFUSED, strerror(error));
    return text;
}

bool unshare_user_and_mounts()
{
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
}

// Enters a new user namespace (and mount namespace in it), and has a
// helper left behind in the parent namespace map every id into it: only a
// process with the capabilities there may. `entered` says whether the
// namespace was made; false when the map was not written (a container may
// hold fewer ids).
bool enter_with_all_ids(bool &entered)
{
    int go[2];
    if (pipe2(go, O_CLOEXEC) != 0)
        return false;
    const pid_t inside = getpid();
    const pid_t helper = fork();
    if (helper == 0) {
        close(go[1]);
        char byte;
        const std::string proc = "/proc/" + std::to_string(inside);
        const std::string all_ids = "0 0 4294967295";
        _exit(read(go[0], &byte, 1) == 1 && write_file((proc + "/uid_map").c_str(), all_ids) &&
                      write_file((proc + "/gid_map").c_str(), all_ids)
                  ? 0
                  : 1);
    }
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

bool enter_user_namespace(std::string &problem)
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // Root keeps every id, so that its command may give the board's files
    // to any group, as a udev rule's chgrp does; anyone else maps only
    // their own.
    bool entered = false;
    if (uid == 0 && enter_with_all_ids(entered))
        return true;
    if (!entered && !unshare_user_and_mounts()) {
        problem = userns_refused(errno);
        return false;
    }
    // The kernel demands that setgroups is denied before an unprivileged
    // process may map its group.
    if (!write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write_file("/proc/self/setgroups", "deny") ||
        !write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
        problem = userns_refused(errno);
        return false;
    }
    return true;
}

bool enter_private_sys(std::string &problem)
{
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            problem = failure("cannot create a mount namespace", errno);
            return false;
        }
    } else if (!enter_user_namespace(problem)) {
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
