#!/bin/sh
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
# In the guest: unplugs the LED named, as "ledsim unplug" does on ledsim,
# through the guest's entry (guest_entry.cpp), which holds the kernel's
# LEDs; returns once the kernel has removed it. Usage: unplug.sh LED
echo "$1" >/tmp/unplug && read -r _ </tmp/unplugged
