#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The led_lib authors
"""Every example of the docs and the manual pages, run as a reader would
run it. An example is a fenced block with a kind: "```KIND" in Markdown,
"; example: KIND" on the line before the block in scdoc. By kind:
  ini             a board description: ledsim check takes it
  recording       ledsim diff finds it equal to itself, plot draws it
  trace           ledsim plot draws it
  ledhost-script  ledhost --script runs it on the demonstration board
  console         each "$ COMMAND" runs in bash, in a directory with the
                  source's boards/ and examples/, and prints the lines
                  below it, standard output and error together
    doc_examples_test.py SOURCE_DIR LEDSIM LEDHOST"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

source, ledsim, ledhost = (os.path.abspath(a) for a in sys.argv[1:4])
env = dict(os.environ, PATH=os.path.dirname(ledsim) + ":" + os.path.dirname(ledhost) + ":"
           + os.environ["PATH"], LC_ALL="C.UTF-8")
env.pop("LEDSIM_CONTROL", None)
KINDS = {"ini", "recording", "trace", "ledhost-script", "console"}


def examples(path):
    """(kind, line, text) of each example block of a document."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    scdoc = path.endswith(".scd")
    i = 0
    while i < len(lines):
        kind = None
        if scdoc and (m := re.fullmatch(r"; example: (\S+)", lines[i])) and lines[i + 1] == "```":
            kind, i = m.group(1), i + 1
        elif not scdoc and (m := re.fullmatch(r"```(\S+)", lines[i])):
            kind = m.group(1)
        if kind:
            end = lines.index("```", i + 1)
            found.append((kind, i + 1, "\n".join(lines[i + 1:end]) + "\n"))
            i = end
        i += 1
    return found


def run(command, cwd):
    done = subprocess.run(["bash", "-c", command], cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, check=False)
    return done.returncode, done.stdout


def check_example(kind, text, work):
    """What is wrong with the example, or None."""
    def file(name):
        with open(os.path.join(work, name), "w", encoding="utf-8") as f:
            f.write(text)
        return name
    if kind == "ini":
        shutil.copy(os.path.join(source, "boards", "demo-face.svg"), os.path.join(work, "face.svg"))
        status, out = run("ledsim check " + file("board.ini"), work)
        return None if status == 0 else f"ledsim check: {out}"
    if kind == "recording":
        name = file("example.rec")
        status, out = run(f"ledsim diff {name} {name} && ledsim plot {name} -o x.vcd", work)
        return None if status == 0 else f"ledsim diff or plot: {out}"
    if kind == "trace":
        status, out = run("ledsim plot " + file("example.trace") + " -o x.vcd", work)
        return None if status == 0 else f"ledsim plot: {out}"
    if kind == "ledhost-script":
        status, out = run("ledsim run boards/demo.ini -- ledhost --script " + file("s.led"), work)
        return None if status == 0 else f"ledhost --script: {out}"
    commands = []
    for line in text.rstrip("\n").split("\n"):
        if line.startswith("$ "):
            commands.append((line[2:], []))
        elif commands:
            commands[-1][1].append(line)
        else:
            return f"output before the first \"$ \": {line}"
    status = 0
    for command, expected in commands:
        # "$?" is the status of the command before, as in a shell.
        status, out = run(f"(exit {status}); {command}", work)
        if out.rstrip("\n").split("\n") != (expected or [""]):
            return f"$ {command}\nprints:\n{out}instead of:\n" + "\n".join(expected)
    return None


if run("ledsim run boards/demo.ini -- true", source)[0] != 0:
    print("skipped: this machine cannot serve a board (no /dev/fuse or user namespaces)")
    sys.exit(77)
documents = sorted(glob.glob(os.path.join(source, "docs", "*.md"))
                   + glob.glob(os.path.join(source, "man", "*.scd"))
                   + [os.path.join(source, "README.md")])
failures = count = 0
for document in documents:
    for kind, line, text in examples(document):
        where = f"{os.path.relpath(document, source)}:{line}"
        if kind not in KINDS:
            continue
        count += 1
        work = tempfile.mkdtemp()
        for shared in ("boards", "examples"):
            os.symlink(os.path.join(source, shared), os.path.join(work, shared))
        problem = check_example(kind, text, work)
        shutil.rmtree(work)
        if problem:
            failures += 1
            print(f"FAIL: {where}: the {kind} example: {problem}")
if failures:
    sys.exit(1)
print(f"{count} examples of docs/, README.md and man/ run as shown")
