#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# In the guest: gives the two LEDs made for it a state of their own (one
# under a trigger), captures the kernel's LED class with ledsim and frames
# the board description for the host to cut out.
set -eu
L=/sys/class/leds
echo 20 >$L/captured:green/brightness
echo 20 >$L/captured:red/brightness
echo default-on >$L/captured:red/trigger
/guest/ledsim capture -o /tmp/captured.ini
echo "--- captured board begin"
cat /tmp/captured.ini
echo "--- captured board end"
