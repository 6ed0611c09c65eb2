#!/bin/bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# The example unit, examples/led-service.service: systemd-analyze verify
# accepts it, and systemd-analyze security rates it at the score that
# docs/packaging.md states. Skips (77) without systemd-analyze.
#   check_service_unit.sh EXAMPLES/led-service.service DOCS/packaging.md
set -euo pipefail
example=$1
doc=$2
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unit=$work/led-service.service

cp "$example" "$unit"
grep -q '^\[Service\]$' "$unit" || { echo "FAIL: no [Service] in $example"; exit 1; }
# The service's program is the integrator's: one that exists stands in.
sed -i 's|^ExecStart=[^ ]*|ExecStart=/bin/true|' "$unit"
(cd "$work" && systemd-analyze verify --man=no ./led-service.service) ||
    { echo "FAIL: systemd-analyze verify refuses the unit"; exit 1; }

# The plug-in writes to /sys: the one protection the unit must not have.
grep -qx 'ProtectKernelTunables=no' "$unit" ||
    { echo "FAIL: the unit does not keep /sys writable (ProtectKernelTunables=no)"; exit 1; }

# "... rates this\nunit 0.9 SAFE (...".
stated=$(sed -nE 's/^unit ([0-9]+\.[0-9]+ [A-Z]+) .*/\1/p' "$doc" | head -n 1)
[ -n "$stated" ] || { echo "FAIL: $doc states no score for the unit"; exit 1; }
rated=$(cd "$work" && systemd-analyze security --offline=yes ./led-service.service |
    sed -nE 's/^→ Overall exposure level for led-service.service: ([0-9.]+ [A-Z]+).*/\1/p')
[ "$rated" = "$stated" ] || { echo "FAIL: the unit rates $rated, the docs state $stated"; exit 1; }
echo "$example: verified; rates $rated as $doc states"
