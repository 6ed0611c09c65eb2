// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The led_lib authors
#pragma once

#include <syslog.h>

// The plug-in's only way to report a failure: the host owns the log, so
// this never opens or configures it.
void log_message(int priority, const char *format, ...) __attribute__((format(printf, 2, 3)));
