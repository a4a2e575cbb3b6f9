#!/usr/bin/env python3
"""A random-input campaign through `tessel --script`, run under the sanitizers.

Each run starts the program on a scratch documents folder (a source file, a text
file and, in some runs, a project made through File > New Project) and feeds it
a script of random steps: keys, typing, clicks and drags, waits, menu choices
(read from the program's own menu table) and answers to whatever dialog is up.
A run that ends in a sanitizer report, a crash or a hang fails the campaign; its
script is kept. Seeded and bounded in time, so a failure can be run again:

    TESSEL_CAMPAIGN_SEED=N TESSEL_CAMPAIGN_SECONDS=S script_campaign.py TESSEL [OUT]

TESSEL is the program (built with the sanitizers), OUT the folder that keeps
failing scripts (default: the current folder). The seed defaults to today's
date, printed, so one day's runs repeat and the next day's differ.
"""

import datetime
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RUN_TIMEOUT = 60  # seconds of real time for one script; virtual time runs faster

KEYS = ["Enter", "Escape", "Tab", "Shift+Tab", "Left", "Right", "Up", "Down", "Home", "End",
        "PageUp", "PageDown", "Delete", "Backspace", "Insert", "Space", "Ctrl+Home", "Ctrl+End",
        "Shift+Down", "Shift+End", "Ctrl+Shift+Left", "Ctrl+A", "Ctrl+C", "Ctrl+X", "Ctrl+V",
        "Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+S", "Ctrl+O", "Ctrl+N", "Ctrl+F", "Ctrl+H",
        "Ctrl+G", "Ctrl+1", "Ctrl+2", "Ctrl+3", "F3", "Shift+F3", "Alt+F", "Alt+E",
        "Alt+A", "Alt+C", "Ctrl+Plus", "Ctrl+Minus", "Ctrl+0", "F12", "A", "B", "1"]
TEXTS = ["int main() {", "}", "\\n", "\\t", "x", "// note", "a.cpp", "\\\\Docs\\\\a.cpp",
         "\\\\Docs\\\\b.txt", "\\\\Docs\\\\new.cpp", "\\\\Docs\\\\p.csp", "\u00e9\u4e2d",
         "for (;;)", "*.*", "42", "main"]
ANSWERS = ["OK", "Cancel", "Yes", "No", "Add", "Remove", "Open", "Replace", "Replace All",
           "Find Next", "Save"]


def menu_items():
    """POPUP>ITEM of the program's menu, read from its resource table."""
    text = open(os.path.join(ROOT, "app", "app_resources.cpp"), encoding="utf-8").read()
    items = []
    for popup, body in re.findall(r'\{u"(\w+)",\s*\{(.*?)\}\}\}', text, re.S):
        for label in re.findall(r'\{[^{}]*?,\s*u"([^"]+)",\s*0\}', body + "}"):
            label = label.split("\\t")[0].replace("&", "")
            if label != "Exit":  # a run that ends itself early finds little
                items.append(f"{popup}>{label}")
    return items


def random_step(rng, menus):
    roll = rng.random()
    if roll < 0.30:
        return "key " + rng.choice(KEYS)
    if roll < 0.45:
        return "type " + rng.choice(TEXTS)
    if roll < 0.60:
        x, y = rng.randrange(480), rng.randrange(640)
        kind = rng.choice(["press", "release", "move", "dblclick", "click"])
        if kind == "click":
            return f"press {x} {y}\nrelease {x} {y}"
        return f"{kind} {x} {y}"
    if roll < 0.68:
        return f"wait {rng.choice([10, 100, 500, 2500])}"
    if roll < 0.82:
        return "menu " + rng.choice(menus)
    if roll < 0.97:
        return "answer " + rng.choice(ANSWERS)
    if roll < 0.99:
        return f"resize {rng.randrange(120, 800)} {rng.randrange(120, 800)}"
    return "activate"


PROJECT_PRELUDE = ("menu File>New Project\ntype \\\\Docs\\\\p.csp\nkey Enter\n"
                   "answer Add\ntype \\\\Docs\\\\a.cpp\nkey Enter\n")


def make_script(rng, menus):
    lines = [PROJECT_PRELUDE] if rng.random() < 0.4 else []
    lines += [random_step(rng, menus) for _ in range(rng.randrange(5, 60))]
    return "\n".join(lines) + "\n"


def run_once(tessel, script, scratch):
    docs = os.path.join(scratch, "Docs")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(docs)
    with open(os.path.join(docs, "a.cpp"), "w") as f:
        f.write("int main() {\n    return 0;\n}\n")
    with open(os.path.join(docs, "b.txt"), "w") as f:
        f.write("main\nmain\n")
    script_path = os.path.join(scratch, "steps.txt")
    with open(script_path, "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ, TESSEL_PROFILE=os.path.join(scratch, "profile"),
               TESSEL_DOCUMENTS=docs, HOME=scratch)
    env.setdefault("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    try:
        done = subprocess.run([tessel, "--script", script_path, "\\Docs\\a.cpp"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        return f"no end within {RUN_TIMEOUT} s"
    err = done.stderr.decode("utf-8", "replace")
    # 0: every step passed; 1: a step failed or a dialog waited (random steps often do).
    if done.returncode in (0, 1) and "Sanitizer" not in err and "runtime error" not in err:
        return None
    return f"status {done.returncode}\n{err[-4000:]}"


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    tessel = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.getcwd()
    seed = int(os.environ.get("TESSEL_CAMPAIGN_SEED", datetime.date.today().strftime("%Y%m%d")))
    seconds = float(os.environ.get("TESSEL_CAMPAIGN_SECONDS", "120"))
    rng = random.Random(seed)
    menus = menu_items()
    if not menus:
        print("script_campaign: no menu items found in app/app_resources.cpp", file=sys.stderr)
        return 2
    scratch_root = tempfile.mkdtemp(prefix="tessel-campaign.")
    end = time.monotonic() + seconds
    runs = 0
    failures = 0
    try:
        while time.monotonic() < end:
            script = make_script(rng, menus)
            what = run_once(tessel, script, os.path.join(scratch_root, "run"))
            runs += 1
            if what is not None:
                failures += 1
                os.makedirs(out, exist_ok=True)
                kept = os.path.join(out, f"campaign-{seed}-{runs}.txt")
                with open(kept, "w", encoding="utf-8") as f:
                    f.write(script)
                print(f"script_campaign: run {runs} (seed {seed}) failed: {what}\n"
                      f"  script kept in {kept}; run it with: tessel --script {kept} "
                      "\\Docs\\a.cpp (documents folder holding a.cpp and b.txt)",
                      file=sys.stderr)
                if failures >= 3:
                    break
    finally:
        shutil.rmtree(scratch_root, ignore_errors=True)
    print(f"script_campaign: seed {seed}, {runs} runs in {seconds:.0f} s, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
