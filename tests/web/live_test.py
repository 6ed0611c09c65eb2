#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""ledsim run --web in a real browser, on a virtual clock: the pixels at
each placed lamp have the colour the board shows, an off lamp is dark and
not the face around it, a 5 ms flash is drawn, the trigger and the
board's time are shown, a lamp dark again leaves no glow behind, and when
the run ends the page says so and keeps its last frame; a board of many
lamps shows them too, each trigger in the list, and its strips scroll.

    live_test.py LEDSIM SOURCE_DIR"""

import math
import os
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


class live(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="ledsim-web-")
        self.browser = browser.Browser()

    def tearDown(self):
        self.browser.close()
        self.work.cleanup()

    def wait_for(self, script, expected, what):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            got = self.browser.run("return " + script)
            if got == expected:
                return
            time.sleep(0.05)
        self.fail(f"{what}: {script} is {got!r}, not {expected!r}")

    def test_the_panel_shows_what_the_board_shows(self):
        run = live_run.LiveRun(LEDSIM, DEMO, os.path.join(self.work.name, "trace"))
        b = self.browser
        b.driver.get(run.url)
        # power starts green, as the board describes it.
        self.wait_for("ledsimPage.colour('power')", "#00ff00", "the board's start")
        before = self.face_drawn("mute")
        run.do(f"echo 255 > {led('status:red')}; echo 128 > {led('status:blue')}")
        run.do(f"echo 255 > {led('recording_front:green')}")
        run.do(f"echo timer > {led('network:blue', 'trigger')}")
        # In one line: the flash reaches the server within one of its frames.
        run.do(f"echo 1 > {led('mute:red')}; {LEDSIM} advance 5; echo 0 > {led('mute:red')}")
        run.advance(100)
        shown = {"status": "#ff0080", "power": "#00ff00", "recording_front": "#00ff00",
                 "network": "#0000ff", "mute": "#000000", "sd": "#000000"}
        for lamp, colour in shown.items():
            self.wait_for(f"ledsimPage.colour('{lamp}')", colour, lamp)
        self.wait_for("ledsimPage.time()", 105, "the board's time")
        self.wait_for("document.getElementById('clock').textContent", "0.105 s", "the clock")
        self.assertEqual(b.run("return ledsimPage.trigger('network')"), "timer")
        # The flash was shorter than any frame, and drawn for one.
        self.assertGreaterEqual(b.run("return ledsimPage.flashes()"), 1)
        self.assertIn("#ff0000", b.run("return ledsimPage.drawn('mute')"))

        self.check_pixels(shown)
        # The flash lit mute and its glow: dark again, it leaves the face as
        # it was around it.
        self.check_around(before, b.screenshot(), "mute")
        status, _ = run.end()
        self.assertEqual(status, 0)
        self.wait_for("document.getElementById('state').textContent", "run ended", "the end")
        self.assertEqual(b.run("return ledsimPage.colour('status')"), "#ff0080")
        self.check_pixels(shown)

    def test_a_board_of_many_lamps(self):
        # More lamps than glow or have their strips named: a grid of plain
        # lamps, and strips that scroll.
        board = os.path.join(self.work.name, "many.ini")
        with open(board, "w") as out:
            out.write("[board]\ntriggers=timer\n")
            out.writelines(f"[led{i:03}]\nmax_brightness=1\n" for i in range(150))
        run = live_run.LiveRun(LEDSIM, board, os.path.join(self.work.name, "trace"))
        b = self.browser
        b.driver.get(run.url)
        run.do(f"echo 1 > {led('led005')}")
        self.wait_for("ledsimPage.colour('led005')", "#ffffff", "the page following")
        before = b.screenshot()
        run.do(f"echo 1 > {led('led010')}")
        run.advance(10)
        run.do(f"echo 0 > {led('led010')}; echo 1 > {led('led149')}; "
               f"echo timer > {led('led042', 'trigger')}")
        run.advance(2000)
        self.wait_for("ledsimPage.time()", 2010, "the board's time")
        self.wait_for("ledsimPage.colour('led149')", "#ffffff", "led149")
        self.assertIn("#ffffff", b.run("return ledsimPage.drawn('led010')"))
        shot = b.screenshot()
        for lamp, colour in {"led005": "#ffffff", "led149": "#ffffff"}.items():
            with self.subTest(lamp=lamp):
                centre = b.run("return ledsimPage.centre(arguments[0])", lamp)
                browser.check_lamp_pixel(self, shot, centre, colour)
        # Lit and dark again: dark, and the face around it as it was.
        centre = b.run("return ledsimPage.centre('led010')")
        self.assertLess(max(shot.getpixel((round(centre["x"]), round(centre["y"])))), 40)
        self.check_around(before, shot, "led010")
        # The list says each lamp's trigger in words.
        item = b.run("return [...document.querySelectorAll('.lamp-list li')]"
                     ".find((li) => li.textContent.startsWith('led042')).textContent")
        self.assertEqual(item, "led042timer")
        # Scrolled to its end, the strips show the last lamp's row, lit at
        # the right, above it the one before, dark (rows of 3 pixels and a
        # gap).
        b.run("const v = document.querySelector('.strip'); v.scrollIntoView();"
              "v.scrollTop = v.scrollHeight;")
        time.sleep(0.3)  # a frame or two
        view = b.run("const r = document.querySelector('.strip').getBoundingClientRect();"
                     "return {right: r.right, bottom: r.bottom};")
        shot = b.screenshot()
        x = round(view["right"]) - 3
        self.assertGreater(min(shot.getpixel((x, round(view["bottom"]) - 3))), 200)
        self.assertLess(max(shot.getpixel((x, round(view["bottom"]) - 7))), 40)
        self.assertEqual(run.end()[0], 0)

    def test_on_the_machines_clock_a_blink_is_drawn_as_long_as_it_lasted(self):
        # Blinks shorter than ledsim's frame: drawn at once on arrival, most
        # would last one frame of the page's, not their own time.
        run = live_run.LiveRun(LEDSIM, DEMO, os.path.join(self.work.name, "trace"),
                               virtual_clock=False)
        self.browser.driver.get(run.url)
        self.wait_for("ledsimPage.colour('mute')", "#000000", "the board's start")
        pulses = 6
        run.do(f"for i in {' '.join(['x'] * pulses)}; do echo 1 > {led('mute:red')}; "
               f"sleep 0.12; echo 0 > {led('mute:red')}; sleep 0.2; done")
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            painted = self.browser.run("return ledsimPage.painted('mute')")
            spans = [off - on for (on, lit), (off, dark) in zip(painted, painted[1:])
                     if lit == "#ff0000" and dark == "#000000"]
            if len(spans) == pulses:
                break
            time.sleep(0.1)
        self.assertEqual(run.end()[0], 0)
        self.assertEqual(len(spans), pulses, painted)
        for span in spans:
            # 120 ms on the board, less at most the page's frames around it.
            self.assertGreaterEqual(span, 60, painted)

    def test_a_page_refused_follows_the_board_once_it_can(self):
        run = live_run.LiveRun(LEDSIM, DEMO, os.path.join(self.work.name, "trace"))
        host, port = run.authority.rsplit(":", 1)
        # As many streams as ledsim serves at once, each read once opened.
        streams = []
        for _ in range(16):
            s = socket.create_connection((host, int(port)), timeout=10)
            s.sendall(upgrade(f"/events?token={run.token}", run.authority))
            self.assertIn(b" 101 ", s.recv(4096))
            streams.append(s)
        self.browser.driver.get(run.url)
        self.wait_for("document.getElementById('state').textContent", "reconnecting…",
                      "a page past the bound")
        run.do(f"echo 255 > {led('status:red')}")
        for s in streams:
            s.close()
        self.wait_for("ledsimPage.colour('status')", "#ff0000", "the page let in")
        self.assertEqual(run.end()[0], 0)

    def check_pixels(self, shown):
        b = self.browser
        shot = b.screenshot()
        for lamp, colour in shown.items():
            with self.subTest(lamp=lamp):
                centre = b.run("return ledsimPage.centre(arguments[0])", lamp)
                browser.check_lamp_pixel(self, shot, centre, colour)

    def face_drawn(self, lamp):
        """A screenshot once the face's picture is drawn around `lamp`: its
        picture is loaded after the page."""
        centre = self.browser.run("return ledsimPage.centre(arguments[0])", lamp)
        beside = (round(centre["x"] + 0.8 * centre["size"]), round(centre["y"]))
        background = browser.hex_colour("#15171a")
        deadline = time.monotonic() + 20
        while True:
            shot = self.browser.screenshot()
            if browser.distance(shot.getpixel(beside), background) > 4 or time.monotonic() > deadline:
                return shot
            time.sleep(0.05)

    def check_around(self, before, after, lamp):
        centre = self.browser.run("return ledsimPage.centre(arguments[0])", lamp)
        for step in range(8):
            angle = step * math.pi / 4
            point = (round(centre["x"] + 0.8 * centre["size"] * math.cos(angle)),
                     round(centre["y"] + 0.8 * centre["size"] * math.sin(angle)))
            with self.subTest(lamp=lamp, point=point):
                self.assertLessEqual(browser.distance(before.getpixel(point), after.getpixel(point)),
                                     browser.TOLERANCE)


if __name__ == "__main__":
    browser.require_browser()
    live_run.require_board()
    unittest.main(argv=sys.argv[:1], verbosity=2)
