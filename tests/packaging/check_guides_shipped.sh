#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The guides the packages ship come with what they name: each file of the
# source tree's boards/, examples/ and docs/ that a shipped guide names is
# in the packages too (a guide may be compressed, as dh_compress leaves it).
#   check_guides_shipped.sh SOURCE_TREE PACKAGE.deb...
set -euo pipefail
tree=$1
shift
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "$@"; do
    dpkg-deb -x "$deb" "$root"
done

# Where a file of the source tree is installed, if it is.
installed() {
    case $1 in
    boards/*) ls "$root/usr/share/ledsim/$1" ;;
    examples/*) ls -d "$root"/usr/share/doc/*/"$1" "$root"/usr/share/doc/*/"$1".gz ;;
    docs/*) ls "$root"/usr/share/doc/*/"${1#docs/}" "$root"/usr/share/doc/*/"${1#docs/}".gz ;;
    esac 2>/dev/null | head -n 1
}

failed=0
for guide in "$root"/usr/share/doc/*/*.md "$root"/usr/share/doc/*/*.md.gz; do
    [ -e "$guide" ] || continue
    for named in $(zcat -f "$guide" | grep -oE '(boards|examples|docs)/[A-Za-z0-9_./-]*[A-Za-z0-9_]' | sort -u); do
        [ -e "$tree/$named" ] || continue # an example of a name, not a file
        [ -n "$(installed "$named")" ] || {
            echo "FAIL: ${guide#"$root"} names $named, which no package holds"
            failed=1
        }
    done
done
[ "$failed" = 0 ] && echo "every file of the tree a shipped guide names is shipped"
exit "$failed"
