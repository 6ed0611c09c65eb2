#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""ledsim plot RECORDING [RECORDING] -o FILE.html, opened from disk in a real
browser with the network off: the page shows the recording's colours at
the placed lamps, and two recordings' page lists what ledsim diff says.

    playback_test.py LEDSIM SOURCE_DIR"""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import browser  # noqa: E402

LEDSIM, SOURCE = sys.argv[1], sys.argv[2]
GOLDEN = os.path.join(SOURCE, "examples/host-service/golden.rec")
DEMO = os.path.join(SOURCE, "boards/demo.ini")
# What the example service's golden shows, read from it by hand.
SEEN = [
    (1000, {"status": "#00ff00", "power": "#00ff00", "battery": "#00ff00",
            "recording_top": "#ff0000", "network": "#000000"}),
    (3530, {"battery": "#ff0000", "status": "#00ff00", "recording_top": "#ff0000",
            "tally": "#000000"}),
    (7000, {"status": "#ff0000", "battery": "#ff0000", "power": "#00ff00"}),
]


def plot(*arguments):
    return subprocess.run([LEDSIM, "plot", *arguments], capture_output=True, text=True)


class playback(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="ledsim-web-")
        cls.browser = browser.Browser()
        cls.browser.offline()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.work.cleanup()

    def page(self, name, *arguments):
        path = os.path.join(self.work.name, name)
        made = plot(*arguments, "-o", path)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.browser.driver.get("file://" + path)
        return path

    def test_seeking_shows_the_recordings_colours_at_the_placed_lamps(self):
        self.page("golden.html", GOLDEN, "--board", DEMO)
        b = self.browser
        self.assertEqual(b.run("return performance.getEntriesByType('resource').length"), 0)
        for at, colours in SEEN:
            b.run("ledsimPage.seek(arguments[0])", at)
            shot = b.screenshot()
            for lamp, colour in colours.items():
                with self.subTest(at=at, lamp=lamp):
                    self.assertEqual(b.run("return ledsimPage.colour(0, arguments[0])", lamp),
                                     colour)
                    centre = b.run("return ledsimPage.centre(0, arguments[0])", lamp)
                    browser.check_lamp_pixel(self, shot, centre, colour)

    def test_two_recordings_list_what_diff_reports(self):
        actual = os.path.join(self.work.name, "actual.rec")
        with open(GOLDEN) as golden, open(actual, "w") as out:
            out.write(golden.read().replace("6500 status colour #ff0000", "6500 status colour #0000ff")
                      .replace("3500 battery trigger heartbeat", "3500 battery trigger timer")
                      .replace("end 11000", "end 12000"))
        diff = subprocess.run([LEDSIM, "diff", GOLDEN, actual], capture_output=True, text=True)
        self.assertEqual(diff.returncode, 1, diff.stderr)
        self.page("diff.html", GOLDEN, actual, "--board", DEMO)
        b = self.browser
        listed = b.run("return ledsimPage.differences()")
        self.assertEqual("".join(d + "\n" for d in listed), diff.stdout)
        self.assertEqual(len(listed), 3)
        marks = b.run("return [...document.querySelectorAll('.mark')].map((m) => m.style.left)")
        self.assertEqual(len(marks), 3)
        b.run("ledsimPage.seek(6600)")
        self.assertEqual(b.run("return ledsimPage.colour(0, 'status')"), "#ff0000")
        self.assertEqual(b.run("return ledsimPage.colour(1, 'status')"), "#0000ff")

    def test_a_board_of_other_lamps_is_refused(self):
        other = plot(GOLDEN, "--board", os.path.join(SOURCE, "tests/board/semantics.ini"),
                     "-o", os.path.join(self.work.name, "other.html"))
        self.assertEqual(other.returncode, 1)
        self.assertIn("is not the board", other.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.work.name, "other.html")))


if __name__ == "__main__":
    browser.require_browser()
    unittest.main(argv=sys.argv[:1], verbosity=2)
