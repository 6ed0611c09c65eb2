// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "syscall_counter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <seccomp.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

// A call the plug-in never makes, to mark where the block begins and ends.
constexpr long MARKER = SYS_getppid;

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Leaves by _exit, so the child neither returns into the caller's code nor flushes the stdio
// buffers it copied.
[[noreturn]] void run_traced(const std::function<void()> &block)
{
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        _exit(EXIT_FAILURE);
    raise(SIGSTOP); // wait for the tracer
    syscall(MARKER);
    block();
    syscall(MARKER);
    _exit(EXIT_SUCCESS);
}

std::string name_of(long number)
{
    // The name is allocated for the caller to free, and null for an unknown number, which free
    // accepts.
    char *name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, static_cast<int>(number));
    std::string text = name ? name : "syscall " + std::to_string(number);
    free(name);
    return text;
}

} // namespace

std::vector<std::string> system_calls_of(const std::function<void()> &block)
{
    const pid_t child = fork();
    if (child < 0)
        fail("fork");
    if (child == 0)
        run_traced(block);

    int status;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        fail("waiting for the traced child");
    // TRACESYSGOOD adds 0x80 to the signal of a system call stop, telling it from a real SIGTRAP;
    // EXITKILL ends the child if this process dies.
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
        fail("PTRACE_SETOPTIONS");

    std::vector<std::string> calls;
    int markers = 0;
    // Starts at 0, so the child's own SIGSTOP is dropped; a later signal is passed on at the next
    // resume.
    int pending_signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, pending_signal) != 0)
            fail("PTRACE_SYSCALL");
        pending_signal = 0;
        if (waitpid(child, &status, 0) != child)
            fail("waitpid");
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pending_signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) < 0)
            fail("PTRACE_GET_SYSCALL_INFO");
        // Each call stops at entry and at exit; taking entries alone records it once.
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        const long number = static_cast<long>(info.entry.nr);
        // For getppid, pwrite64, getppid, exit_group, only pwrite64 comes while the count is 1.
        if (number == MARKER)
            ++markers;
        else if (markers == 1)
            calls.push_back(name_of(number));
    }
    // A block cut short leaves fewer markers or a bad status, and throws instead of returning a
    // partial list.
    if (markers != 2 || !WIFEXITED(status) || WEXITSTATUS(status) != EXIT_SUCCESS)
        throw std::runtime_error("the traced block did not run to its end");
    return calls;
}
