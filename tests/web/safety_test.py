#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""ledsim run --web refuses what is not its own page's, and no client can
slow the board: each bad request gets its status while the run goes on, a
flood of connections and a client that never reads are bounded, and the
board's trace is the same as without --web.

    safety_test.py LEDSIM SOURCE_DIR"""

import os
import re
import socket
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import browser  # noqa: E402
import live_run  # noqa: E402
from live_run import led, upgrade  # noqa: E402

LEDSIM, SOURCE = sys.argv[1], sys.argv[2]
DEMO = os.path.join(SOURCE, "boards/demo.ini")


def connect(run):
    host, port = run.authority.rsplit(":", 1)
    return socket.create_connection((host, int(port)), timeout=10)


def ask(run, request):
    """The status of the answer to `request` (bytes), or None when the
    server closed the connection without one."""
    with connect(run) as s:
        try:
            s.sendall(request)
        except (BrokenPipeError, ConnectionResetError):
            pass
        answer = b""
        try:
            while b"\r\n" not in answer:
                part = s.recv(4096)
                if not part:
                    break
                answer += part
        except ConnectionResetError:
            pass
    found = re.match(rb"HTTP/1\.[01] (\d{3})", answer)
    return int(found.group(1)) if found else None


def get(target, host, extra=""):
    return f"GET {target} HTTP/1.1\r\nHost: {host}\r\n{extra}Connection: close\r\n\r\n".encode()


def text_frame(payload):
    """One masked WebSocket text message, as a browser sends it."""
    mask = b"\x01\x02\x03\x04"
    masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return b"\x81\xfe" + len(payload).to_bytes(2, "big") + mask + masked


def closed_soon(s):
    """Whether the server closes the connection within 10 s."""
    s.settimeout(10)
    try:
        while s.recv(65536):
            pass
    except socket.timeout:
        return False
    except ConnectionResetError:
        pass
    return True


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1))


# Each blinks every millisecond: 100,000 changes of its lamp in the 10 s
# the board runs, a few MB of messages for a client that never reads
# them, were they all kept.
BLINKING = [f"{lamp}:{channel}" for lamp in ("status", "network", "sd", "operation", "indication")
            for channel in ("red", "blue")]


# What the command does on the board, the same with and without --web:
# `requests` are sent meanwhile, and `stuck` opens a client that never
# reads, before the board blinks fast.
def drive(run, requests=lambda: None, stuck=lambda: None):
    run.do(f"echo 255 > {led('status:green')}")
    requests()
    stuck()
    for name in BLINKING:
        run.do(f"echo timer > {led(name, 'trigger')}; echo 1 > {led(name, 'delay_on')};"
               f" echo 1 > {led(name, 'delay_off')}")
    # In steps a frame or more apart, each step's changes its own message.
    for _ in range(20):
        run.advance(500)
        time.sleep(0.05)
    for name in BLINKING:
        run.do(f"echo 0 > {led(name)}")


class safety(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="ledsim-web-")

    def tearDown(self):
        self.work.cleanup()

    def trace(self, name):
        with open(os.path.join(self.work.name, name)) as t:
            return t.read()

    def test_bad_requests_are_refused_and_no_client_slows_the_board(self):
        plain = live_run.LiveRun(LEDSIM, DEMO, os.path.join(self.work.name, "plain"), web=False)
        drive(plain, lambda: None)
        self.assertEqual(plain.end()[0], 0)

        run = live_run.LiveRun(LEDSIM, DEMO, os.path.join(self.work.name, "web"))
        self.assertTrue(run.url.startswith("http://127.0.0.1:"), run.url)
        self.assertRegex(run.token, r"^[0-9a-f]{32}$")
        stuck = []
        drive(run, lambda: self.attack(run), lambda: stuck.append(self.never_read(run)))
        # What is kept for the client that never read stays bounded: it
        # was dropped to the latest state, which comes once it reads.
        grown = rss_kib(run.process.pid) - self.rss_before
        self.assertLess(grown, 32 * 1024, f"ledsim grew by {grown} KiB")
        self.assertGreaterEqual(self.snapshots(stuck[0]), 2)
        stuck[0].close()
        status, rest = run.end()
        self.assertEqual(status, 0, rest)
        self.assertEqual(self.trace("web"), self.trace("plain"))

    def attack(self, run):
        host, token = run.authority, run.token
        wrong = "0" * 32 if token != "0" * 32 else "1" * 32
        cases = [
            ("the page", get(f"/?token={token}", host), {200}),
            ("its events, from its own page", upgrade(f"/events?token={token}", host,
                                                      f"Origin: http://{host}\r\n"), {101}),
            ("its events, but not as a WebSocket", get(f"/events?token={token}", host), {400}),
            ("its events, no token", upgrade("/events", host, f"Origin: http://{host}\r\n"),
             {403}),
            ("no token", get("/", host), {403}),
            ("a wrong token", get(f"/?token={wrong}", host), {403}),
            ("the token but its last digit", get(f"/?token={token[:-1]}", host), {403}),
            ("the token and more", get(f"/?token={token}0", host), {403}),
            ("another Host", get(f"/?token={token}", "rebound.example:" + host.split(":")[1]),
             {403}),
            ("localhost for Host", get(f"/?token={token}", "localhost:" + host.split(":")[1]),
             {403}),
            ("no Host", f"GET /?token={token} HTTP/1.0\r\n\r\n".encode(), {400}),
            ("another Origin", upgrade(f"/events?token={token}", host,
                                       "Origin: http://rebound.example\r\n"), {403}),
            ("a path up", get(f"/../../etc/passwd?token={token}", host), {400, 404}),
            ("a path up, encoded", get(f"/%2e%2e/%2e%2e/etc/passwd?token={token}", host),
             {400, 404}),
            ("an asset by name", get(f"/panel.js?token={token}", host), {404}),
            ("the assets' folder", get(f"/web/page.html?token={token}", host), {404}),
            ("a write", f"POST /?token={token} HTTP/1.1\r\nHost: {host}\r\nContent-Length: 4\r\n"
                        f"\r\n255\n".encode(), {400}),
            ("a long target", get("/?token=" + token + "&x=" + "a" * 10000, host), {400, 414}),
            ("a huge header", get(f"/?token={token}", host, "X-Big: " + "b" * 200000 + "\r\n"),
             {None, 400, 413, 431}),
        ]
        for name, request, statuses in cases:
            with self.subTest(name):
                self.assertIn(ask(run, request), statuses)

        # The page only watches: a message from it past 1 KiB ends its stream.
        with connect(run) as s:
            s.sendall(upgrade(f"/events?token={token}", host))
            self.assertIn(b" 101 ", s.recv(4096))
            s.sendall(text_frame(b"x" * 2000))
            self.assertTrue(closed_soon(s), "a stream sent 2,000 bytes")

        # 200 connections at once: those past the bound are closed at once,
        # and once they are gone the page is served again.
        flood = [connect(run) for _ in range(200)]
        time.sleep(1)
        closed = 0
        for s in flood:
            s.setblocking(False)
            try:
                closed += s.recv(1) == b""
            except BlockingIOError:
                pass
            except ConnectionResetError:
                closed += 1
        self.assertGreaterEqual(closed, 150)
        for s in flood:
            s.close()
        deadline = time.monotonic() + 20
        while ask(run, get(f"/?token={token}", host)) != 200:
            self.assertLess(time.monotonic(), deadline, "the page after the flood")
            time.sleep(0.1)


    @staticmethod
    def snapshots(stream):
        """Reads the stream for a while: how many whole states it held."""
        stream.settimeout(0.5)
        received = b""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and received.count(b'"full":true') < 2:
            try:
                part = stream.recv(1 << 20)
            except socket.timeout:
                continue
            if not part:
                break
            received += part
        return received.count(b'"full":true')

    def never_read(self, run):
        stuck = connect(run)
        stuck.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stuck.sendall(upgrade(f"/events?token={run.token}", run.authority))
        self.rss_before = rss_kib(run.process.pid)
        return stuck


if __name__ == "__main__":
    live_run.require_board()
    unittest.main(argv=sys.argv[:1], verbosity=2)
