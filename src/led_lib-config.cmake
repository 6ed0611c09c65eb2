# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The plug-in for a host built with CMake: imported target led_lib::led_lib.
# GLib is linked into the shared library, so a host needs nothing more.
include("${CMAKE_CURRENT_LIST_DIR}/led_lib-targets.cmake")
