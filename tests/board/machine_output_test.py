#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""ledsim's output for machines: diff --junit read by junitparser (Debian's
python3-junitparser, the reader CI tools' JUnit plug-ins follow) and
checked against the layout Jenkins and GitLab expect, diff --json, check
--json and leds in text and JSON.
    machine_output_test.py LEDSIM"""
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

try:
    import junitparser
except ImportError:
    print("skipped: python3-junitparser is not installed")
    sys.exit(77)

LEDSIM = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def ledsim(*words):
    return subprocess.run([LEDSIM, *words], capture_output=True, text=True, check=False)


def recording(path, status_colour):
    with open(path, "w", encoding="utf-8") as f:
        f.write("ledsim-recording 1\nboard b.ini\n"
                "led power red/255 green/255 blue/255\nled status red/255 green/255 blue/255\n"
                "0 power colour #00ff00\n0 status colour " + status_colour + "\nend 1000\n")


work = tempfile.mkdtemp()
golden = os.path.join(work, "golden.rec")
# A control byte in a name: XML 1.0 cannot carry it, the report must still parse.
actual = os.path.join(work, "actual\x01.rec")
recording(golden, "#ff0000")
recording(actual, "#0000ff")
report = os.path.join(work, "report.xml")

# A difference: JUnit with one failing case, the others passing.
run = ledsim("diff", "--junit", report, "--json", golden, actual)
check(run.returncode == 1, f"diff of differing recordings exits {run.returncode}: {run.stderr}")
outcome = json.loads(run.stdout)
check(outcome["same"] is False and [d["led"] for d in outcome["differences"]] == ["status"],
      f"diff --json: {outcome}")
check(outcome["differences"][0]["text"].startswith("status: expected "),
      f"diff --json's text: {outcome['differences']}")
suites = junitparser.JUnitXml.fromfile(report)
cases = {case.name: case for suite in suites for case in suite}
check(sorted(cases) == ["power", "status", "the end of the run"], f"JUnit cases: {sorted(cases)}")
check(suites.tests == 3 and suites.failures == 1 and suites.errors == 0,
      f"JUnit counts: {suites.tests} tests, {suites.failures} failures")
check(cases["power"].is_passed, "power passes")
status_result = cases["status"].result
check(len(status_result) == 1 and isinstance(status_result[0], junitparser.Failure),
      f"status fails: {status_result}")
check(status_result[0].message.startswith("status: expected ")
      and status_result[0].text.count("\n") >= 1,
      f"the failure carries the difference: {status_result[0].message!r}")
# Jenkins and GitLab read testsuites > testsuite > testcase, with a name and
# classname on each case and the failure's message as an attribute.
root = ElementTree.parse(report).getroot()
check(root.tag == "testsuites" and [s.tag for s in root] == ["testsuite"], "the XML's layout")
for case in root.iter("testcase"):
    check(case.get("name") and case.get("classname"), f"testcase attributes {case.attrib}")
check("\\x01" in root[0].get("name"), f"the suite's name, escaped: {root[0].get('name')!r}")

# --only: the others are skipped; the same recordings pass.
run = ledsim("diff", "--junit=" + report, golden, actual, "--only", "power")
check(run.returncode == 0, f"diff --only power exits {run.returncode}: {run.stderr}")
cases = {case.name: case for suite in junitparser.JUnitXml.fromfile(report) for case in suite}
check(cases["status"].is_skipped and cases["power"].is_passed, "--only skips the others")
run = ledsim("diff", "--json", golden, golden)
check(run.returncode == 0 and json.loads(run.stdout)["differences"] == [], "a match in JSON")
# A report that cannot be written is bad output, said.
run = ledsim("diff", "--junit", os.path.join(work, "none", "r.xml"), golden, golden)
check(run.returncode == 2 and "r.xml" in run.stderr, f"unwritable report: {run.stderr}")

# A board of a colour lamp, a lamp of one LED and one without trigger files.
board = os.path.join(work, "b.ini")
with open(board, "w", encoding="utf-8") as f:
    f.write("[board]\ntriggers=timer\n"
            "[power:red]\nmax_brightness=100\ntrigger=timer\n[power:green]\nbrightness=7\n"
            "[mute]\nmax_brightness=1\nhas_trigger=false\n")
run = ledsim("leds", board)
check(run.returncode == 0 and run.stdout.splitlines() == [
    "LED    CHANNEL  KERNEL LED   MAX  BRIGHTNESS  TRIGGER",
    "power  red      power:red    100  0           timer",
    "power  green    power:green  255  7           none",
    "mute   -        mute         1    0           -",
    "Triggers besides none: timer",
], f"leds: {run.stdout}{run.stderr}")
run = ledsim("leds", "--json", board)
listing = json.loads(run.stdout)
check(listing["triggers"] == ["timer"] and [led["name"] for led in listing["leds"]] == ["power", "mute"],
      f"leds --json: {listing}")
check(listing["leds"][0]["channels"][0] == {"colour": "red", "kernel_led": "power:red",
                                            "max_brightness": 100, "brightness": 0,
                                            "trigger": "timer"},
      f"leds --json's power:red: {listing['leds'][0]}")
check(listing["leds"][1]["channels"] == [{"colour": None, "kernel_led": "mute", "max_brightness": 1,
                                          "brightness": 0, "trigger": None}],
      f"leds --json's mute: {listing['leds'][1]}")
run = ledsim("check", "--json", board)
check(run.returncode == 0 and json.loads(run.stdout) == {
    "board": board, "valid": True, "kernel_leds": 3, "lamps": 2, "triggers": ["timer"]},
      f"check --json: {run.stdout}")
with open(board, "a", encoding="utf-8") as f:
    f.write("[bad:red]\nmax_brightness=0\n")
run = ledsim("check", "--json", board)
result = json.loads(run.stdout)
check(run.returncode == 1 and result["valid"] is False and ":12:" in result["problem"]
      and result["problem"] in run.stderr,
      f"check --json of a bad board: {run.returncode} {run.stdout}")

if failures:
    sys.exit(1)
print("diff --junit, diff --json, check --json and leds read back as written")
