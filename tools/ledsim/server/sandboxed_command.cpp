// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "server/sandboxed_command.h"

#include "common/text_escape.h"
#include "server/private_sys.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <linux/filter.h>
#include <linux/magic.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int START_FAILED = 125;

// From the fork to the exec nothing allocates, nor takes a lock of the C
// library (stdio's, the allocator's, a translation's): another thread of
// ledsim (GLib's, libsoup's) may have held it at the fork, and it would
// stay held in the child for ever. What the child needs is made before.
struct prepared_start {
    char **command;
    std::string cannot_run; // the message's start should the exec fail
    std::vector<sock_filter> filter;
    int filter_error; // the errno, should the filter not be made
};

// An error's description, untranslated: strerror may load a translation.
const char *description(int error)
{
    const char *text = strerrordesc_np(error);
    return text ? text : "Unknown error";
}

// Writes "ledsim: " and the parts as one line, with no stdio.
void write_message(std::initializer_list<const char *> parts)
{
    char line[2048] = "ledsim: ";
    size_t length = strlen(line);
    for (const char *part : parts) {
        const size_t room = sizeof line - 1 - length;
        length += static_cast<size_t>(stpncpy(line + length, part, room) - (line + length));
    }
    line[length++] = '\n';
    if (write(STDERR_FILENO, line, length) < 0)
        return; // nowhere to tell
}

[[noreturn]] void fail(std::initializer_list<const char *> parts)
{
    write_message(parts);
    _exit(START_FAILED);
}

[[noreturn]] void fail(const char *what, int error)
{
    fail({what, ": ", description(error)});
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
        fail("cannot give the command its terminal", errno);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (isatty(fd) && dup2(terminal, fd) < 0)
            fail("cannot give the command its terminal", errno);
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
        fail("cannot start the command", errno);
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
            fail("cannot enter /", errno);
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
// file systems to the kernel's state. Null when it is neither; else what
// it is, `name` naming the file system of a file.
const char *leads_out(int fd, const char *&name)
{
    struct stat file;
    struct statfs fs;
    name = "";
    if (fstat(fd, &file) != 0 || fstatfs(fd, &fs) != 0)
        return nullptr; // closed: nothing to follow
    if (S_ISDIR(file.st_mode))
        return "a directory";
    for (const kernel_file_system &kernel : KERNEL_FILE_SYSTEMS) {
        if (static_cast<unsigned long>(fs.f_type) == kernel.magic) {
            name = kernel.name;
            return "a file of the machine's ";
        }
    }
    return nullptr;
}

// No new cgroup namespace for the command: in one of its own it could
// mount the cgroup tree and change the machine's limits. The namespace
// ledsim gives it belongs to a user namespace in which it has no
// capability, so that it cannot mount that one. clone3 is refused as
// missing: a filter cannot read the flags it passes in memory, and the C
// library then falls back to clone. Returns 0, or the negative errno.
int cgroup_namespace_rules(scmp_filter_ctx filter)
{
    // The flags, argument 0; as SCMP_A0 would make it, without its C
    // compound literal.
    const scmp_arg_cmp new_cgroup = {0, SCMP_CMP_MASKED_EQ, CLONE_NEWCGROUP, CLONE_NEWCGROUP};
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
    return error;
}

// The filter as the kernel's program, made by libseccomp (which allocates)
// in ledsim, for the child to load. Returns 0, or the errno.
int make_filter(std::vector<sock_filter> &program)
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    int error = cgroup_namespace_rules(filter);
    const int exported = error ? -1 : memfd_create("ledsim-filter", MFD_CLOEXEC);
    if (!error && exported < 0)
        error = -errno;
    if (!error)
        error = seccomp_export_bpf(filter, exported);
    seccomp_release(filter);
    const off_t size = error ? 0 : lseek(exported, 0, SEEK_END);
    if (!error && size > 0) {
        program.resize(static_cast<size_t>(size) / sizeof(sock_filter));
        const size_t bytes = program.size() * sizeof(sock_filter);
        if (pread(exported, program.data(), bytes, 0) != static_cast<ssize_t>(bytes))
            error = -EIO;
    } else if (!error) {
        error = -EIO;
    }
    if (exported >= 0)
        close(exported);
    return -error;
}

// As libseccomp's seccomp_load would: no_new_privs, then the filter.
void forbid_new_cgroup_namespaces(const prepared_start &start)
{
    int error = start.filter_error;
    sock_fprog program = {static_cast<unsigned short>(start.filter.size()),
                          const_cast<sock_filter *>(start.filter.data())};
    if (!error && (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                   syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0))
        error = errno;
    if (error)
        fail("cannot confine the command's system calls", error);
}

// The command gets standard input, output and error alone: any other
// descriptor ledsim was given could lead past the board.
void keep_standard_descriptors_alone()
{
    const char *const names[] = {"input", "output", "error"};
    for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
        const char *name = "";
        if (const char *what = leads_out(fd, name))
            fail({"the command's standard ", names[fd], " is ", what, name,
                  ", which leads out of the board"});
    }
    if (close_range(STDERR_FILENO + 1, ~0U, 0) != 0)
        fail("cannot close the descriptors the command must not have", errno);
}

// Pid 1 of the command's namespace.
[[noreturn]] void run_init(const prepared_start &start, int alive_fd)
{
    end_with_parent(alive_fd);
    // Before anything of the namespace can see this process's own
    // descriptors (/proc/1/fd).
    keep_standard_descriptors_alone();
    // The cgroup namespace belongs to the user namespace of ledsim, not to
    // the command's (entered below).
    if (unshare(CLONE_NEWNS | CLONE_NEWCGROUP) != 0)
        fail("cannot create a mount and cgroup namespace", errno);
    // No process outside shows in it, so neither do their root directories
    // (/proc/PID/root), which lead to the machine's own /sys. Where a
    // container forbids it (never for root), a user's command sees only
    // what that user may see anyway.
    if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0 &&
        geteuid() == 0)
        fail("cannot mount /proc", errno);
    if (const int error = enter_user_namespace())
        fail({USERNS_REFUSED, description(error), USERNS_ADVICE});
    enter_working_directory_again();
    forbid_new_cgroup_namespaces(start);
    // Not dumpable: ptrace of this process, and its /proc files, need a
    // capability in the machine's user namespace, so that the command can
    // neither stop it nor keep the run from ending when the command does.
    if (prctl(PR_SET_DUMPABLE, 0) != 0)
        fail("cannot keep the command from its init", errno);
    fork_and_pass_signals();
    execvp(start.command[0], start.command);
    const int error = errno;
    write_message({start.cannot_run.c_str(), description(error)});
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
    prepared_start start = {command, "cannot run " + escaped(command[0]) + ": ", {}, 0};
    start.filter_error = make_filter(start.filter);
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
            fail("cannot create a PID namespace", errno);
        fork_and_pass_signals();
        run_init(start, alive[0]);
    }
    close(alive[0]);
    alive_fd = alive[1];
    return pid;
}
