// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// A hostile command of "ledsim run": stops the run's init (pid 1 of its
// namespace) with ptrace and exits, leaving it stopped, so that the run
// would never end. Prints "attached", or why it was refused.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

int main(void)
{
    if (ptrace(PTRACE_ATTACH, 1, NULL, NULL) != 0) {
        printf("refused: %s\n", strerror(errno));
        return 0;
    }
    waitpid(1, NULL, __WALL);
    puts("attached");
    return 0;
}
