# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Shared part of the Debian multiarch toolchains: the caller sets
# LED_TARGET_TRIPLET and LED_TARGET_QEMU.
set(CMAKE_C_COMPILER ${LED_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LED_TARGET_TRIPLET}-g++)
# Multiarch libraries live beside the host's under /: no sysroot.
set(CMAKE_LIBRARY_ARCHITECTURE ${LED_TARGET_TRIPLET})

# pkg-config sees the target's .pc files only; LED_EXTRA_PKG_CONFIG_PATH
# adds folders of unpacked packages that cannot be co-installed.
set(LED_EXTRA_PKG_CONFIG_PATH "" CACHE STRING "Further .pc folders for the target")
# try_compile reads this file again in the same process: keep its view equal.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LED_EXTRA_PKG_CONFIG_PATH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${LED_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "${LED_EXTRA_PKG_CONFIG_PATH}")

# Target programs (tests, test discovery) run under qemu-user on the
# target's multiarch runtime installed on /.
find_program(LED_QEMU ${LED_TARGET_QEMU})
if(LED_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LED_QEMU} -L /)
endif()
