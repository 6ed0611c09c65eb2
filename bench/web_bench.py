#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""ledsim run --web: whether the page keeps up with a busy board, and what
--web costs the run (bench/README.md).

    web_bench.py LEDSIM SOURCE_DIR [--rounds=N] [--seconds=S]

Keeping up: on the machine's clock, the board's LEDs blink for S seconds
while headless Chromium shows the page; every change the trace shows must
have reached the page, and the page's frames a second are sampled. Two
boards: the demonstration board, each lamp's red channel blinking every
10 ms, and 2,000 LEDs on 50 ms timers.

What --web costs: the demonstration board blinking every 10 ms for S
seconds, with --web and a client reading its events and without, the two
runs side by side over the same seconds, in rounds (N, started in a new
random order each); the figure is the median of the per-round ratios of
the CPU time of ledsim's threads (the command's own processes apart), with
the interquartile range."""

import os
import random
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "tests/web"))
import browser  # noqa: E402
import live_run  # noqa: E402
from live_run import led  # noqa: E402

LEDSIM = sys.argv[1]
DEMO = os.path.join(SOURCE, "boards/demo.ini")
OPTIONS = dict(a[2:].split("=", 1) for a in sys.argv[3:] if a.startswith("--"))
ROUNDS = int(OPTIONS.get("rounds", "10"))
SECONDS = float(OPTIONS.get("seconds", "5"))
# A goal a person can check: at most this many times the run without --web.
CPU_GOAL = 1.10
FPS_GOAL = 30


def demo_lamps():
    with open(DEMO) as board:
        return [g[:-4] for g in re.findall(r"^\[([^\]]+)\]$", board.read(), re.M)
                if g.endswith(":red")]


def big_board(directory, count):
    path = os.path.join(directory, "big.ini")
    with open(path, "w") as out:
        out.write("[board]\ntriggers=timer\n")
        for i in range(count):
            out.write(f"[led{i:04}]\nmax_brightness=1\n")
    return path, [f"led{i:04}" for i in range(count)]


def blink(run, names, ms):
    # One shell line a hundred LEDs: the set-up costs few round trips.
    for start in range(0, len(names), 100):
        run.do("; ".join(f"echo timer > {led(n, 'trigger')}; echo {ms} > {led(n, 'delay_on')}; "
                         f"echo {ms} > {led(n, 'delay_off')}" for n in names[start:start + 100]))


def stop(run, names):
    for start in range(0, len(names), 200):
        run.do("; ".join(f"echo none > {led(n, 'trigger')}" for n in names[start:start + 200]))


def shows_after_start(trace):
    """The changes of what the LEDs show from the first trigger written on."""
    started = False
    count = 0
    with open(trace) as t:
        for line in t:
            if not started and " write " in line and "/trigger " in line:
                started = True
            if started and " shows " in line:
                count += 1
    return count


def keeping_up(name, board, names, ms, directory):
    trace = os.path.join(directory, name + ".trace")
    run = live_run.LiveRun(LEDSIM, board, trace, virtual_clock=False)
    b = browser.Browser()
    try:
        b.driver.get(run.url)
        deadline = time.monotonic() + 30
        while b.run("return ledsimPage.time()") == 0 and time.monotonic() < deadline:
            time.sleep(0.05)
        # The page's first second over: a sample counts a whole second's frames.
        time.sleep(1)
        blink(run, names, ms)
        fps = []
        end = time.monotonic() + SECONDS
        while time.monotonic() < end:
            time.sleep(0.5)
            fps.append(b.run("return ledsimPage.framesLastSecond()"))
        stop(run, names)
        status, rest = run.end()
        assert status == 0, rest
        deadline = time.monotonic() + 30
        while not b.run("return ledsimPage.ended()") and time.monotonic() < deadline:
            time.sleep(0.05)
        received = b.run("return ledsimPage.received()")
    finally:
        b.close()
    expected = shows_after_start(trace)
    fps.sort()
    return (f"| {name} | {expected} | {received} | {received / expected:.4f} | "
            f"{statistics.median(fps):.0f} | {fps[0]}–{fps[-1]} | "
            f"{'met' if received == expected and fps[len(fps) // 4] >= FPS_GOAL else 'not met'} |")


def cpu_seconds(pid, thread=None):
    """The time ledsim's threads ran (or one of them), to the nanosecond
    (the scheduler's own count: the ticks of /proc/PID/stat would round a
    quiet run to nothing)."""
    total = 0
    for task in [str(thread)] if thread else os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total / 1e9


def read_events(url, authority, stop_reading):
    host, port = authority.rsplit(":", 1)
    with socket.create_connection((host, int(port))) as s:
        target = url.split(authority, 1)[1].replace("/?", "/events?")
        s.sendall(live_run.upgrade(target, authority))
        s.settimeout(0.2)
        while not stop_reading.is_set():
            try:
                if not s.recv(1 << 16):
                    return
            except socket.timeout:
                pass


def side_by_side(webs, lamps, directory):
    """Runs of the demonstration board blinking, with --web and a client
    or without as `webs` says, all at once over the same seconds, each on
    a CPU of its own, which it keeps (a run that moves meets cold caches,
    a CPU shared meets the other's wake-ups): the CPU seconds of each
    run's threads, and of its main loop's, where --web sends its frames."""
    runs, readers = [], []
    done = threading.Event()
    allowed = os.sched_getaffinity(0)
    cpus = random.sample(sorted(allowed), len(webs)) if len(allowed) >= len(webs) else None
    try:
        for n, web in enumerate(webs):
            if cpus:
                os.sched_setaffinity(0, {cpus[n]})
            runs.append(live_run.LiveRun(LEDSIM, DEMO, os.path.join(directory, f"cpu{n}.trace"),
                                         web=web, virtual_clock=False))
    finally:
        os.sched_setaffinity(0, allowed)
    for run, web in zip(runs, webs):
        if web:
            readers.append(threading.Thread(target=read_events,
                                            args=(run.url, run.authority, done)))
            readers[-1].start()
    for run in runs:
        blink(run, [f"{lamp}:red" for lamp in lamps], 10)

    def used():
        return [(cpu_seconds(r.process.pid), cpu_seconds(r.process.pid, r.process.pid))
                for r in runs]
    before = used()
    time.sleep(SECONDS)
    after = used()
    done.set()
    for reader in readers:
        reader.join()
    for run in runs:
        status, rest = run.end()
        assert status == 0, rest
    return [(a[0] - b[0], a[1] - b[1]) for a, b in zip(after, before)]


def quartiles(values):
    values = sorted(values)
    return (statistics.median(values), values[len(values) // 4],
            values[(3 * len(values)) // 4])


def cpu_overhead(directory):
    """Three runs a round: with --web, and two without, one of which is
    measured against the other as the run with --web is: how far two
    runs alike differ on this machine, the measure's own spread."""
    lamps = demo_lamps()
    served, alike, main_loop = [], [], {True: [], False: []}
    for _ in range(ROUNDS):
        order = [True, False, False]
        random.shuffle(order)
        used = side_by_side(order, lamps, directory)
        web = next(u for u, w in zip(used, order) if w)
        plain = [u for u, w in zip(used, order) if not w]
        served.append(web[0] / plain[0][0])
        alike.append(plain[1][0] / plain[0][0])
        main_loop[True].append(1000 * web[1] / SECONDS)
        main_loop[False].append(1000 * plain[0][1] / SECONDS)
    rows = []
    for name, ratios, goal in (("--web, a client reading", served, True),
                               ("without, against another without", alike, False)):
        median, q1, q3 = quartiles(ratios)
        verdict = (f"≤ {CPU_GOAL:.2f} {'met' if median <= CPU_GOAL else 'not met'}" if goal
                   else "the measure's spread")
        rows.append(f"| {name} | {ROUNDS} | {median:.3f} | {q1:.3f}–{q3:.3f} | {verdict} |")
    loops = [statistics.median(main_loop[w]) for w in (False, True)]
    return rows, loops


def main():
    browser.require_browser()
    live_run.require_board()
    with tempfile.TemporaryDirectory(prefix="ledsim-web-bench-") as directory:
        print("| board | changes in the trace | changes the page received | share | "
              "frames a second (median) | range | goal |")
        print("|---|---:|---:|---:|---:|---|---|")
        print(keeping_up("demo, 10 ms", DEMO, [f"{lamp}:red" for lamp in demo_lamps()], 10,
                         directory), flush=True)
        board, names = big_board(directory, 2000)
        print(keeping_up("2,000 LEDs, 50 ms", board, names, 50, directory), flush=True)
        print()
        rows, loops = cpu_overhead(directory)
        print("| run | rounds | × a run without --web (median) | interquartile range | goal |")
        print("|---|---:|---:|---:|---|")
        print("\n".join(rows))
        print(f"\nledsim's main loop, CPU ms a second (median): {loops[0]:.2f} without --web, "
              f"{loops[1]:.2f} with")


if __name__ == "__main__":
    main()
