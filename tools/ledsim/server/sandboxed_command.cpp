// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/sandboxed_command.h"

#include "common/text_escape.h"
#include "server/private_sys.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int START_FAILED = 125;

[[noreturn]] void fail(const std::string &problem)
{
    fprintf(stderr, "ledsim: %s\n", problem.c_str());
    _exit(START_FAILED);
}

// Ends with its parent, even by SIGKILL; `alive_fd` is the read end of a
// pipe ledsim holds open, for the case that it ended before the call took
// effect.
void end_with_parent(int alive_fd)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    pollfd alive = {alive_fd, POLLIN, 0};
    if (poll(&alive, 1, 0) != 0)
        _exit(START_FAILED);
}

// A session of its own, so that its terminal's Ctrl-C and SIGWINCH reach
// the command's processes and never ledsim.
void take_terminal(int terminal)
{
    if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0)
        fail(std::string("cannot give the command its terminal: ") + strerror(errno));
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (isatty(fd) && dup2(terminal, fd) < 0)
            fail(std::string("cannot give the command its terminal: ") + strerror(errno));
    }
    if (terminal > STDERR_FILENO)
        close(terminal);
}

// The signals a process between ledsim and the command handles itself.
sigset_t passed_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGCHLD, SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        sigaddset(&set, s);
    return set;
}

// Whether a signal was sent by a process (ledsim, or the process above),
// not by the terminal: the terminal's own reaches the command directly.
bool sent_by_a_process(const siginfo_t &info)
{
    return info.si_code <= 0;
}

// Forks, the child going on with the signals as they were; the parent
// passes SIGTERM and SIGHUP on to it, and SIGINT and SIGQUIT when a process
// sent them, reaps every child of its own (as pid 1 does the orphans of its
// namespace) and exits with the child's status.
pid_t fork_and_pass_signals()
{
    const sigset_t handled = passed_signals();
    sigset_t original;
    sigprocmask(SIG_BLOCK, &handled, &original);
    const pid_t child = fork();
    if (child < 0)
        fail(std::string("cannot start the command: ") + strerror(errno));
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &original, nullptr);
        return 0;
    }
    for (;;) {
        siginfo_t info;
        const int signal_number = sigwaitinfo(&handled, &info);
        if (signal_number < 0)
            continue;
        if (signal_number == SIGTERM || signal_number == SIGHUP ||
            (signal_number != SIGCHLD && sent_by_a_process(info))) {
            kill(child, signal_number);
            continue;
        }
        if (signal_number != SIGCHLD)
            continue;
        int status = 0;
        pid_t ended;
        while ((ended = waitpid(-1, &status, WNOHANG)) > 0) {
            if (ended == child)
                _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
        }
    }
}

// A working directory reached before the mounts (say, in the machine's
// /sys) would lead past them: it is entered again by its name.
void enter_working_directory_again()
{
    char path[PATH_MAX];
    if (!getcwd(path, sizeof path) || chdir(path) != 0) {
        if (chdir("/") != 0)
            fail(std::string("cannot enter /: ") + strerror(errno));
    }
}

// The kernel's own file systems, by the magic number fstatfs gives: a
// file of one, opened again for writing through /proc/self/fd, reaches the
// machine's kernel state (a cgroup's limits, a tracer, a namespace).
struct kernel_file_system {
    unsigned long magic;
    const char *name;
};
// configfs and fusectl have no name in <linux/magic.h>: the kernel's
// fs/configfs/mount.c and fs/fuse/control.c.
constexpr unsigned long CONFIGFS_MAGIC = 0x62656570;
constexpr unsigned long FUSE_CTL_SUPER_MAGIC = 0x65735543;
const kernel_file_system KERNEL_FILE_SYSTEMS[] = {
    {SYSFS_MAGIC, "sysfs"},
    {PROC_SUPER_MAGIC, "/proc"},
    {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"},
    {DEBUGFS_MAGIC, "debugfs"},
    {TRACEFS_MAGIC, "tracefs"},
    {CONFIGFS_MAGIC, "configfs"},
    {SECURITYFS_MAGIC, "securityfs"},
    {SELINUX_MAGIC, "selinuxfs"},
    {SMACK_MAGIC, "smackfs"},
    {AAFS_MAGIC, "apparmorfs"},
    {BPF_FS_MAGIC, "bpf"},
    {EFIVARFS_MAGIC, "efivarfs"},
    {PSTOREFS_MAGIC, "pstore"},
    {NSFS_MAGIC, "nsfs"},
    {BINDERFS_SUPER_MAGIC, "binderfs"},
    {FUSE_CTL_SUPER_MAGIC, "fusectl"},
};

// What a standard descriptor must not be: a directory anywhere leads to
// the machine's mounts (openat, fchdir), and a file of the kernel's own
// file systems to the kernel's state.
std::string leads_out(int fd)
{
    struct stat file;
    struct statfs fs;
    if (fstat(fd, &file) != 0 || fstatfs(fd, &fs) != 0)
        return ""; // closed: nothing to follow
    if (S_ISDIR(file.st_mode))
        return "a directory";
    for (const kernel_file_system &kernel : KERNEL_FILE_SYSTEMS) {
        if (static_cast<unsigned long>(fs.f_type) == kernel.magic)
            return std::string("a file of the machine's ") + kernel.name;
    }
    return "";
}

// No new cgroup namespace for the command: in one of its own it could
// mount the cgroup tree and change the machine's limits. The namespace
// ledsim gives it belongs to a user namespace in which it has no
// capability, so that it cannot mount that one. clone3 is refused as
// missing: a filter cannot read the flags it passes in memory, and the C
// library then falls back to clone.
void forbid_new_cgroup_namespaces()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    const auto new_cgroup = SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_NEWCGROUP, CLONE_NEWCGROUP);
    int error = filter ? 0 : -ENOMEM;
    // A 32-bit program of the machine's other ABIs makes the same calls.
    for (const auto other_abi : {SCMP_ARCH_X86, SCMP_ARCH_X32, SCMP_ARCH_ARM}) {
        const auto arch = static_cast<uint32_t>(other_abi);
        if (!error && seccomp_arch_exist(filter, arch) == -EEXIST)
            error = seccomp_arch_add(filter, arch);
    }
    if (!error)
        error = seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    if (!error)
        error = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(unshare), 1, new_cgroup);
    if (!error)
        error = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone), 1, new_cgroup);
    if (!error)
        error = seccomp_load(filter);
    seccomp_release(filter);
    if (error)
        fail(std::string("cannot confine the command's system calls: ") + strerror(-error));
}

// The command gets standard input, output and error alone: any other
// descriptor ledsim was given could lead past the board.
void keep_standard_descriptors_alone()
{
    const char *const names[] = {"input", "output", "error"};
    for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
        const std::string what = leads_out(fd);
        if (!what.empty())
            fail(std::string("the command's standard ") + names[fd] + " is " + what +
                 ", which leads out of the board");
    }
    if (close_range(STDERR_FILENO + 1, ~0U, 0) != 0)
        fail(std::string("cannot close the descriptors the command must not have: ") +
             strerror(errno));
}

// Pid 1 of the command's namespace.
[[noreturn]] void run_init(char **command, int alive_fd)
{
    end_with_parent(alive_fd);
    // Before anything of the namespace can see this process's own
    // descriptors (/proc/1/fd).
    keep_standard_descriptors_alone();
    // The cgroup namespace belongs to the user namespace of ledsim, not to
    // the command's (entered below).
    if (unshare(CLONE_NEWNS | CLONE_NEWCGROUP) != 0)
        fail(std::string("cannot create a mount and cgroup namespace: ") + strerror(errno));
    // No process outside shows in it, so neither do their root directories
    // (/proc/PID/root), which lead to the machine's own /sys. Where a
    // container forbids it (never for root), a user's command sees only
    // what that user may see anyway.
    if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0 &&
        geteuid() == 0)
        fail(std::string("cannot mount /proc: ") + strerror(errno));
    std::string problem;
    if (!enter_user_namespace(problem))
        fail(problem);
    enter_working_directory_again();
    // With the capabilities of the new user namespace: no need to set
    // no_new_privs, which would stop set-user-ID programs of the command.
    forbid_new_cgroup_namespaces();
    // Not dumpable: ptrace of this process, and its /proc files, need a
    // capability in the machine's user namespace, so that the command can
    // neither stop it nor keep the run from ending when the command does.
    if (prctl(PR_SET_DUMPABLE, 0) != 0)
        fail(std::string("cannot keep the command from its init: ") + strerror(errno));
    fork_and_pass_signals();
    execvp(command[0], command);
    const int error = errno;
    fprintf(stderr, "ledsim: cannot run %s: %s\n", escaped(command[0]).c_str(), strerror(error));
    _exit(error == ENOENT ? 127 : 126);
}

} // namespace

sigset_t stop_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

pid_t start_command(char **command, int &alive_fd, int terminal)
{
    int alive[2];
    if (pipe2(alive, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // The new PID namespace is made here, never in ledsim itself: its
        // later children (the sanitizers' helpers too) stay in its own.
        close(alive[1]);
        end_with_parent(alive[0]);
        const sigset_t stop = stop_signals();
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        if (terminal >= 0)
            take_terminal(terminal);
        if (unshare(CLONE_NEWPID) != 0)
            fail(std::string("cannot create a PID namespace: ") + strerror(errno));
        fork_and_pass_signals();
        run_init(command, alive[0]);
    }
    close(alive[0]);
    alive_fd = alive[1];
    return pid;
}
