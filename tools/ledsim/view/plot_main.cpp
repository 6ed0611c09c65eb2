// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
// ledsim-plot: the drawing half of "ledsim plot", a program of its own so
// that ledsim itself loads no drawing library. ledsim checks the words and
// runs it as "ledsim-plot trace PICTURE TRACE" or
// "ledsim-plot recordings PICTURE RECORDING [RECORDING]".
#include "view/plot.h"

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc >= 4 && strcmp(argv[1], "trace") == 0 && argc == 4)
        return plot_trace(argv[3], argv[2]);
    if (argc >= 4 && strcmp(argv[1], "recordings") == 0 && argc <= 5)
        return plot_recordings(std::vector<const char *>(argv + 3, argv + argc), argv[2]);
    fputs("ledsim-plot is run by \"ledsim plot\": see ledsim --help\n", stderr);
    return 2;
}
