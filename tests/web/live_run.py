# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""ledsim run --web (on a virtual clock unless asked otherwise), its command
a shell that runs the lines the test sends it, one at a time: the board
changes only when the test says, so that its trace is the same run after
run."""

import os
import re
import subprocess
import sys

import browser

# Runs each line it reads, then says "ok" on its own line ("failed" when it
# failed).
SHELL = 'while IFS= read -r line; do if eval "$line"; then echo ok; else echo failed; fi; done'


def require_board():
    if not (os.path.exists("/dev/fuse") and os.access("/dev/fuse", os.R_OK | os.W_OK)):
        browser.skip("/dev/fuse is missing or not readable and writable")
    if os.geteuid() != 0 and subprocess.run(
            ["unshare", "--user", "--map-current-user", "--mount", "true"],
            stderr=subprocess.DEVNULL).returncode != 0:
        browser.skip("this user may not create user and mount namespaces")


class LiveRun:
    def __init__(self, ledsim, board, trace, web=True, web_arguments=(), virtual_clock=True):
        self.ledsim = ledsim
        arguments = [ledsim, "run", "--trace", trace] + (["--virtual-clock"] if virtual_clock else [])
        if web:
            arguments += ["--web"] + list(web_arguments)
        self.process = subprocess.Popen(arguments + [board, "--", "sh", "-c", SHELL],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1)
        self.url = None
        if web:
            line = self.process.stderr.readline()
            found = re.search(r"http://\S+", line)
            if not found:
                self.process.kill()
                raise AssertionError(f"no address on standard error: {line!r}")
            self.url = found.group(0)
            self.authority = re.match(r"http://([^/]+)/", self.url).group(1)
            self.token = self.url.split("token=")[1]

    def advance(self, ms):
        self.do(f"{self.ledsim} advance {ms}")

    def do(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if answer != "ok\n":
            raise AssertionError(f"{line!r} answered {answer!r}")

    def end(self):
        self.process.stdin.close()
        status = self.process.wait(timeout=60)
        rest = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return status, rest


def upgrade(target, authority, extra=""):
    """A request that opens the page's WebSocket at `target`, as a browser
    sends it (the key is any 16 bytes in base64)."""
    return (f"GET {target} HTTP/1.1\r\nHost: {authority}\r\nUpgrade: websocket\r\n"
            f"Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            f"Sec-WebSocket-Version: 13\r\n{extra}\r\n").encode()


def led(name, attribute="brightness"):
    return f"/sys/class/leds/{name}/{attribute}"
