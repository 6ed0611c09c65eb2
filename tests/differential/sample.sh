#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# In the guest, on the demonstration board's LEDs: runs the example host
# service under "ledsim sample" and frames its recording for the host.
set -eu
printf '#!/bin/sh\nexec /guest/ledhost --plugin /guest/libled_lib.so.1 "$@"\n' >/tmp/ledhost
# The service keeps its events' times from its own start, which comes
# after the sampler has started. This wait keeps them from before the
# sampler starts instead, as a virtual clock does from the recording's
# start, so that only each event's own latency is left.
cat >/tmp/wait_on_schedule <<'WAIT'
#!/bin/sh
deadline=$(awk -v ms="$1" '{ printf "%.2f", $1 + ms / 1000 }' /tmp/deadline)
echo "$deadline" >/tmp/deadline
sleep "$(awk -v deadline="$deadline" '{ left = deadline - $1; printf "%.2f", (left > 0 ? left : 0) }' /proc/uptime)"
WAIT
chmod +x /tmp/ledhost /tmp/wait_on_schedule
cut -d ' ' -f 1 /proc/uptime >/tmp/deadline
/guest/ledsim sample --board /guest/demo.ini --record /tmp/device.rec --rate 50 -- \
    env LEDHOST=/tmp/ledhost WAIT=/tmp/wait_on_schedule /bin/sh /guest/service.sh </guest/events
echo "--- device recording begin"
cat /tmp/device.rec
echo "--- device recording end"
