#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# clang-tidy with the project's .clang-tidy on every source file this build
# compiles; any finding of its checks fails (the compiler's warnings are
# the compiler's: clang words -Wformat=2 otherwise than GCC; and glibc's
# fortified inline wrappers of a hardened build, as syslog's, are not ours).
#   check_tidy.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$(realpath "$1")
build_dir=$2
run-clang-tidy -quiet -extra-arg=-Wno-error -extra-arg=-U_FORTIFY_SOURCE -p "$build_dir" -j "$(nproc)" "^$source_dir/(src|tools|tests)/" >"$build_dir/clang-tidy.log" 2>&1 || {
    grep -E 'warning:|error:' "$build_dir/clang-tidy.log" | sort -u
    echo "clang-tidy: findings above; the whole log is $build_dir/clang-tidy.log"
    exit 1
}
echo "clang-tidy: no findings"
