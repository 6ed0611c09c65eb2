// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <vector>

// Becomes ledsim-plot, drawing a trace (`kind` "trace") or one or two
// recordings ("recordings") as `picture_path`: the ledsim-plot beside this
// program (in the build tree), else the installed one. Returns only when it
// cannot run it, saying why, with 1.
int exec_plot_program(const char *kind, const char *picture_path,
                      const std::vector<const char *> &paths);
