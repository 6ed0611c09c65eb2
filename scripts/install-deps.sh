#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# Installs the Debian packages of the lists scripts/deps/LIST.txt named on
# the command line (demo: what the build and the tools need), or of every
# list when none is named. Says in one line what it installs; does nothing
# when all are present.
#   scripts/install-deps.sh [LIST...]
set -euo pipefail
cd "$(dirname "$0")/.."

lists=()
for name in "$@"; do
    [ -f "scripts/deps/$name.txt" ] || { echo "install-deps.sh: no list scripts/deps/$name.txt" >&2; exit 2; }
    lists+=("scripts/deps/$name.txt")
done
[ ${#lists[@]} -gt 0 ] || lists=(scripts/deps/*.txt)

mapfile -t packages < <(sed -e 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing with apt-get: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
"${sudo[@]}" "${apt[@]}" update -qq
"${sudo[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
