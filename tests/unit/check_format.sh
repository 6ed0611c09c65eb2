#!/bin/sh
# Every C and C++ source of the project is formatted with its .clang-format.
set -eu
cd "$1"
git ls-files -- '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
