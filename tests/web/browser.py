# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""Debian's Chromium, headless, driven through chromium-driver: the one
browser set-up of the web tests. A test that cannot have it skips (77)."""

import io
import os
import shutil
import sys
import tempfile

SKIP = 77
CHROMIUM = "/usr/bin/chromium"
DRIVER = "/usr/bin/chromedriver"


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


def require_browser():
    for path, package in ((CHROMIUM, "chromium"), (DRIVER, "chromium-driver")):
        if not os.access(path, os.X_OK):
            skip(f"{path} is missing (package {package})")
    try:
        import selenium  # noqa: F401
        import PIL  # noqa: F401
    except ImportError as e:
        skip(f"{e.name} is missing (packages python3-selenium, python3-pil)")


class Browser:
    """A fresh profile each time, nothing in the background, no sandbox only
    where root cannot have one."""

    def __init__(self, width=1100, height=900):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.profile = tempfile.mkdtemp(prefix="ledsim-web-profile-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={self.profile}",
                     f"--window-size={width},{height}", "--force-device-scale-factor=1",
                     "--hide-scrollbars"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.driver = webdriver.Chrome(service=Service(DRIVER), options=options)

    def offline(self):
        """No request leaves the page from here on."""
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})

    def run(self, script, *arguments):
        return self.driver.execute_script(script, *arguments)

    def screenshot(self):
        from PIL import Image
        return Image.open(io.BytesIO(self.driver.get_screenshot_as_png())).convert("RGB")

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


# The glow and the edge of a lamp blend into the picture; its middle not.
TOLERANCE = 12


def check_lamp_pixel(test, shot, centre, colour):
    """The screenshot's pixel at a lamp's centre shows `colour`: a dark lamp
    dark, but not the face around it."""
    pixel = shot.getpixel((round(centre["x"]), round(centre["y"])))
    if colour == "#000000":
        beside = shot.getpixel((round(centre["x"] + centre["size"] * 1.5), round(centre["y"])))
        test.assertLess(max(pixel), 40, pixel)
        test.assertGreater(distance(pixel, beside), 20, (pixel, beside))
    else:
        test.assertLessEqual(distance(pixel, hex_colour(colour)), TOLERANCE, (pixel, colour))
