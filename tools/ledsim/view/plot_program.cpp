// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#include "view/plot_program.h"

#include "common/program_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string plot_program()
{
    const std::string beside = file_beside_program("ledsim-plot");
    if (!beside.empty() && access(beside.c_str(), X_OK) == 0)
        return beside;
    // Not tested here: if this one cannot be run either, execv fails and the caller reports it.
    return LEDSIM_PLOT_INSTALLED;
}

} // namespace

int exec_plot_program(const char *kind, const char *picture_path,
                      const std::vector<const char *> &paths)
{
    const std::string program = plot_program();
    // These pointers borrow the text of program and of the caller, so program must live until
    // execv. The order is what ledsim-plot's main reads: kind, picture, inputs.
    std::vector<char *> argv = {const_cast<char *>(program.c_str()), const_cast<char *>(kind),
                                const_cast<char *>(picture_path)};
    for (const char *path : paths)
        argv.push_back(const_cast<char *>(path));
    argv.push_back(nullptr);
    // A successful execv discards unwritten stdio buffers with the old process image, so they are
    // flushed first.
    fflush(nullptr);
    execv(argv[0], argv.data());
    fprintf(stderr, "ledsim: cannot run %s to plot: %s\n", program.c_str(), strerror(errno));
    return 1;
}
