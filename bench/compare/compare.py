#!/usr/bin/env python3
"""Tessel beside vim, neovim, nano and micro on the same inputs, and beside
the GTK editors geany and mousepad in real windows, all in the same run.

Each row runs every program in turn, run after run (Tessel, vim, ...,
Tessel, vim, ...), after WARMUP runs of each that are not counted. A cell is
the median of the counted runs with their min-max; a ratio column is the
median of the run-by-run ratios Tessel/peer, with their min-max, so that a
drift of the machine during the row moves both sides alike. Every run's
output file is checked byte for byte against the expected file (sed makes
the expected file of a replacement), so a fast wrong answer fails the row,
and "save unchanged" also checks that the file was written (its mtime moved).

  Tessel  is driven with --script (steps in a file), headless;
  vim     with ex commands (-u NONE -i NONE -N -n -es -c ...), stdin /dev/null;
  neovim  the same (nvim -u NONE -i NONE -n -es -c ...);
  nano, micro  through a pseudo-terminal (80x24, TERM=xterm): keys are
          written to it once the file shows, and its screen output is drained.

Where the work differs, the row says so:
  start-up (terminal)  Tessel until its exit after a script whose one step
          checks the first line on its headless screen; the others until the
          file's first line shows in their terminal output (their exit is not
          timed). Tessel's figure so includes its exit.
  typing  Tessel edits and repaints its headless screen for every key; vim
          and neovim edit alone (ex mode has no screen); nano and micro are
          left out, since keys written at once to a terminal arrive as one
          paste and their figure is noise. The real-window row "CPU per key"
          is the like-for-like one.
Real-window rows (only when Xvfb and xdotool are there): each editor opens
the file in a window on a virtual display; the first frame is when a
window whose title names the file is mapped, found by polling the window
list every few milliseconds; resident memory is read from /proc once the
program is idle; CPU per key is the program's own user + system time for
typed keys (xdotool, one key per millisecond) until it is idle again, less
what it spends idle over the same time, per key.
Peak memory (terminal rows): the largest resident set of the open + quit
runs, from /usr/bin/time.
"""

import argparse
import hashlib
import os
import pty
import random
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

WORD = "rx_count"
NEW_WORD = "rx_total"
FIRST_LINE = "/* bench input: generated C source */"


# --- inputs --------------------------------------------------------------

class Generator:
    """C source of the usual mix: functions with statements, block and line
    comments, preprocessor lines, strings and character literals, and the
    identifier the replacement rows look for about once in 230 bytes."""

    PARTS = ["line", "count", "node", "text", "first", "width", "state", "total",
             "index", "item", "buf", "len", "next", "prev", "flag"]

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def name(self):
        r = self.rng
        if r.random() < 0.09:
            return WORD
        s = r.choice(self.PARTS) + "_" + r.choice(self.PARTS)
        if r.random() < 0.3:
            s += "_" + r.choice(self.PARTS)
        return s

    def unit(self):
        r = self.rng
        out = []
        kind = r.randrange(6)
        if kind == 0:
            out += ["/*", " * %s: keeps the %s and the %s." % (self.name(), self.name(), self.name()), " */"]
        elif kind == 1:
            out.append("#include <%s.h>" % self.name())
        elif kind == 2:
            # Upper case only where the searched word cannot come out.
            macro = r.choice(self.PARTS).upper() + "_" + r.choice(self.PARTS).upper()
            out.append("#define %s(x) ((x) * %d + %s) \\" % (macro, r.randrange(100), self.name()))
            out.append("    /* continued */")
        else:
            out.append("static int %s(struct %s *%s, int %s)" % (self.name(), self.name(), self.name(), self.name()))
            out.append("{")
            for _ in range(r.randrange(3, 14)):
                ind = "    " * r.randrange(1, 4)
                k = r.randrange(6)
                if k == 0:
                    out.append('%s%s = %s("%s %%d\\n", %s);' % (ind, self.name(), self.name(), self.name(), self.name()))
                elif k == 1:
                    out.append("%sfor (int %s = 0; %s < %d; ++%s) {" % (ind, "i", "i", r.randrange(1000), "i"))
                elif k == 2:
                    out.append("%sif (%s == '\\n') {  // %s" % (ind, self.name(), self.name()))
                elif k == 3:
                    out.append("%sreturn %s(%s, sizeof(int));" % (ind, self.name(), self.name()))
                elif k == 4:
                    out.append("%s%s += %s->%s;  /* %s */" % (ind, self.name(), self.name(), self.name(), self.name()))
                else:
                    out.append(ind + "}")
            out.append("}")
            out.append("")
        return out

    def make(self, size):
        # A pool of units put together at random: varied text, made fast.
        pool = ["\n".join(self.unit()) + "\n" for _ in range(4000)]
        parts = [FIRST_LINE + "\n"]
        total = len(parts[0])
        choice = self.rng.choice
        while total < size:
            u = choice(pool)
            parts.append(u)
            total += len(u)
        return "".join(parts)


def make_inputs(folder, sizes):
    files = {}
    gen = Generator(12345)
    small = gen.make(10_000)
    files["small"] = write(folder, "small.c", small)
    for mb in sizes:
        text = gen.make(mb * 1_000_000)
        files["%d MB LF" % mb] = write(folder, "c%d.c" % mb, text)
        files["%d MB CRLF" % mb] = write(folder, "c%d_crlf.c" % mb, text.replace("\n", "\r\n"))
    # One line of 5 MB between ordinary lines.
    long_line = []
    n = 0
    while n < 5_000_000:
        piece = "%s = %s(%s, 42); /* note */ " % (gen.name(), gen.name(), gen.name())
        long_line.append(piece)
        n += len(piece)
    text = FIRST_LINE + "\nint a;\n" + "".join(long_line) + "\nint b;\n"
    files["5 MB line"] = write(folder, "long.c", text)
    return files


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", newline="") as f:
        f.write(text)
    return path


def sha(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while True:
            b = f.read(1 << 22)
            if not b:
                break
            h.update(b)
    return h.hexdigest()


def digest_bytes(data):
    return hashlib.sha256(data).hexdigest()


# --- running -------------------------------------------------------------

class Timeout(Exception):
    pass


def wait_child(pid, deadline):
    while True:
        r_pid, status, usage = os.wait4(pid, os.WNOHANG)
        if r_pid == pid:
            return status, usage
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            os.wait4(pid, 0)
            raise Timeout()
        time.sleep(0.0005)


# Peak memory comes from /usr/bin/time around every program (the same small
# cost for all): the resident set of a child forked from this script would
# start from the script's own.
TIME = "/usr/bin/time"


def timed(argv, cwd):
    out = os.path.join(cwd, "peak.txt")
    return [TIME, "-f", "%M", "-o", out] + argv, out


def read_peak(path):
    try:
        with open(path) as f:
            return int(f.read().split()[-1]) * 1024
    except (OSError, ValueError, IndexError):
        return 0


def run_plain(argv, cwd, timeout):
    argv, peak_file = timed(argv, cwd)
    t0 = time.monotonic()
    with open(os.devnull, "rb") as null_in, open(os.devnull, "wb") as null_out:
        err_file = tempfile.TemporaryFile()
        p = subprocess.Popen(argv, cwd=cwd, stdin=null_in, stdout=null_out, stderr=err_file)
        status, usage = wait_child(p.pid, t0 + timeout)
        elapsed = time.monotonic() - t0
        p.returncode = os.waitstatus_to_exitcode(status)
        err_file.seek(0)
        err = err_file.read().decode(errors="replace")
        err_file.close()
    if p.returncode != 0:
        raise RuntimeError("%s exited with %d: %s" % (argv[5], p.returncode, err.strip()[:300]))
    return elapsed, read_peak(peak_file)


def run_pty(argv, cwd, timeout, ready, keys, until_output=None):
    """Runs argv in a pseudo-terminal. Once `ready` (bytes) shows in its
    output, writes `keys`. Returns the time to exit, or with until_output the
    time until that text shows (then the program is killed)."""
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8")
    argv, peak_file = timed(argv, cwd)
    t0 = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    seen = b""
    sent = False
    deadline = t0 + timeout
    try:
        while True:
            if time.monotonic() > deadline:
                os.kill(pid, signal.SIGKILL)
                os.wait4(pid, 0)
                raise Timeout()
            r, _, _ = select.select([fd], [], [], 0.002)
            if r:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    data = b""
                if data:
                    seen = (seen + data)[-65536:]
                    if until_output is not None and until_output in seen:
                        elapsed = time.monotonic() - t0
                        os.kill(pid, signal.SIGKILL)
                        os.wait4(pid, 0)
                        return elapsed, 0
                    if not sent and ready in seen:
                        os.write(fd, keys)
                        sent = True
            r_pid, status, usage = os.wait4(pid, os.WNOHANG)
            if r_pid == pid:
                elapsed = time.monotonic() - t0
                return elapsed, read_peak(peak_file)
    finally:
        os.close(fd)


# --- the programs in a terminal or headless ------------------------------

def tessel_task(tessel, folder, task, path):
    script = os.path.join(folder, "script.txt")
    steps = {
        "startup": "expect-text %s\n" % FIRST_LINE,
        "quit": "# open and quit\n",  # a script must hold a line
        "end": "key Ctrl+End\n",
        "save": "key Ctrl+S\n",
        "edit": "type x\nkey Ctrl+S\n",
        "replace": "key Ctrl+H\nset 8605 %s\nset 8609 %s\nanswer Replace All\nanswer OK\nkey Ctrl+S\n" % (WORD, NEW_WORD),
    }
    if task.startswith("type"):
        line, count = task_args(task)
        s = "key Ctrl+G\nset 1006 %d\nanswer OK\nkey Home\n" % (line + 1)
        s += "type x\n" * count + "key Ctrl+S\n"
        steps[task] = s
    with open(script, "w") as f:
        f.write(steps[task])
    profile = os.path.join(folder, "tessel-profile")
    return lambda timeout: run_plain([tessel, "--profile", profile, "--script", script, path],
                                     folder, timeout)


def ex_task(binary, folder, task, path):
    """vim and neovim in ex mode: the same commands for both."""
    base = [binary, "-u", "NONE", "-i", "NONE", "-N", "-n"]
    if task == "startup":
        return lambda timeout: run_pty(base + [path], folder, timeout, b"\x00", b"",
                                       until_output=FIRST_LINE.encode())
    cmds = {
        "quit": ["q!"],
        "end": ["$", "q!"],
        "save": ["w", "q!"],
        "edit": ["1", "normal! 0ix", "wq"],
        "replace": ["%%s/%s/%s/g" % (WORD, NEW_WORD), "wq"],
    }
    if task.startswith("type"):
        line, count = task_args(task)
        # One key at a time, as typed.
        cmds[task] = ["%d" % (line + 1), "for i in range(%d) | exe \"normal! 0ix\" | endfor" % count if count else "", "wq"]
        cmds[task] = [c for c in cmds[task] if c]
    argv = base + ["-es"]
    for c in cmds[task]:
        argv += ["-c", c]
    argv.append(path)
    return lambda timeout: run_plain(argv, folder, timeout)


def ctrl(c):
    return bytes([ord(c) & 0x1F])


def nano_task(nano, folder, task, path):
    argv = [nano, "--ignorercfiles", path]
    if task == "startup":
        return lambda timeout: run_pty(argv, folder, timeout, b"\x00", b"", until_output=b"bench input")
    save = ctrl("o") + b"\r"
    keys = {
        "quit": ctrl("x"),
        "end": b"\x1b/" + ctrl("x"),  # Alt+/ : the last line
        "save": save + ctrl("x"),
        "edit": b"x" + save + ctrl("x"),
        "replace": ctrl("\\") + WORD.encode() + b"\r" + NEW_WORD.encode() + b"\r" + b"A" + save + ctrl("x"),
    }
    return lambda timeout: run_pty(argv, folder, timeout, b"Read ", keys[task])


def micro_task(micro, folder, task, path):
    config = os.path.join(folder, "micro-config")
    os.makedirs(config, exist_ok=True)
    argv = [micro, "-config-dir", config, path]
    if task == "startup":
        return lambda timeout: run_pty(argv, folder, timeout, b"\x00", b"", until_output=b"bench input")
    command = lambda text: ctrl("e") + text.encode() + b"\r"
    keys = {
        "quit": ctrl("q"),
        "end": b"\x1b[1;5F" + ctrl("q"),  # Ctrl+End
        "save": ctrl("s") + ctrl("q"),
        "edit": b"x" + ctrl("s") + ctrl("q"),
        "replace": command('replaceall "%s" "%s"' % (WORD, NEW_WORD)) + ctrl("s") + ctrl("q"),
    }
    return lambda timeout: run_pty(argv, folder, timeout, b"bench input", keys[task])


def task_args(task):
    _, line, count = task.split(":")
    return int(line), int(count)


# --- expected outputs ----------------------------------------------------

def expected_digest(task, original, folder):
    with open(original, "rb") as f:
        data = f.read()
    if task in ("quit", "end", "save", "startup"):
        return digest_bytes(data)
    if task == "edit":
        return digest_bytes(b"x" + data)
    if task == "replace":
        out = subprocess.run(["sed", "s/%s/%s/g" % (WORD, NEW_WORD), original],
                             check=True, capture_output=True).stdout
        return digest_bytes(out)
    if task.startswith("type"):
        line, count = task_args(task)
        lines = data.split(b"\n")
        lines[line] = b"x" * count + lines[line]
        return digest_bytes(b"\n".join(lines))
    raise ValueError(task)


# Runs left out, with the reason shown in their cell.
SKIPPED = {
    ("nano", "replace", "5 MB line"):
        "not run (a trial took 63 s and 19 GB and saved the file without the replacements)",
}
TYPING_LEFT_OUT = "left out: keys written at once to a terminal arrive as one paste"


# --- one row -------------------------------------------------------------

def attempt(run, timeout):
    """The result of run(), or None and the reason it gave none."""
    try:
        return run(), None
    except Timeout:
        return None, "> %.0f s (timeout)" % timeout
    except RuntimeError as e:
        return None, "failed: %s" % e


class Row:
    """Figures of one row: per program the counted values, or a string that
    says why there are none; ratios are taken run by run."""

    def __init__(self, label, key, unit="s", note=""):
        self.label, self.key, self.unit, self.note = label, key, unit, note
        self.values = {}   # name -> list (None where a run failed) or str

    def ratio(self, name):
        t, p = self.values.get("Tessel"), self.values.get(name)
        if not isinstance(t, list) or not isinstance(p, list):
            return None
        pairs = [a / b for a, b in zip(t, p) if a is not None and b is not None and b > 0]
        return pairs or None


def measure(args, programs, label, task, key, original, folder):
    """Runs `task` on `original` with every program in turn, WARMUP + RUNS
    times; returns the time row and the peak-memory row."""
    expect = expected_digest(task, original, folder)
    work = os.path.join(folder, "work.c")
    row = Row(label, key)
    peaks = Row("peak memory (%s)" % label, key, unit="MB")
    failed = {}
    for name, _ in programs:
        if (name, task, key) in SKIPPED:
            failed[name] = SKIPPED[(name, task, key)]
        row.values[name] = []
        peaks.values[name] = []
    for run in range(args.warmup + args.runs):
        counted = run >= args.warmup
        for name, make in programs:
            if name in failed:
                continue
            shutil.copyfile(original, work)
            # An old time, so that a save that writes nothing shows.
            os.utime(work, (946684800, 946684800))
            result, why = attempt(lambda: make(folder, task, work)(args.timeout), args.timeout)
            if why:
                failed[name] = why
                continue
            elapsed, peak = result
            if task != "startup" and sha(work) != expect:
                failed[name] = "WRONG OUTPUT"
                continue
            if task == "save" and os.stat(work).st_mtime == 946684800:
                failed[name] = "nothing written"
                continue
            if counted:
                row.values[name].append(elapsed)
                peaks.values[name].append(peak)
        print("  %s %s run %d%s done" % (label, key, run + 1, "" if counted else " (warm-up)"),
              file=sys.stderr)
    for name, why in failed.items():
        row.values[name] = why
        peaks.values[name] = why
    return row, peaks


# --- real windows under Xvfb ---------------------------------------------

class VirtualDisplay:
    def __init__(self, folder):
        self.proc = None
        self.env = None
        if not (shutil.which("Xvfb") and shutil.which("xdotool")):
            return
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(w,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.strip():
            self.close()
            return
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip(),
                        HOME=os.path.join(folder, "home"), XDG_CONFIG_HOME=os.path.join(folder, "home", ".config"),
                        NO_AT_BRIDGE="1", GTK_A11Y="none")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("SDL_VIDEODRIVER", None)
        os.makedirs(self.env["XDG_CONFIG_HOME"], exist_ok=True)

    def close(self):
        if self.proc is not None:
            self.proc.kill()
            self.proc.wait()
            self.proc = None


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


def find_window(env, name):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def window_title(env, wid):
    return subprocess.run(["xdotool", "getwindowname", wid], env=env, capture_output=True,
                          text=True).stdout.strip()


def wait_idle(pid, limit, quiet=0.5, slack=0.02):
    """Waits until the program spends less than `slack` of a CPU over
    `quiet` seconds (at most `limit` seconds)."""
    deadline = time.monotonic() + limit
    last = cpu_seconds(pid)
    while time.monotonic() < deadline:
        time.sleep(quiet)
        now = cpu_seconds(pid)
        if now - last < slack * quiet:
            return True
        last = now
    return False


def window_argv(name, tessel, folder, path):
    if name == "Tessel":
        # The run before was killed with its typed keys unsaved: its recovery
        # copy goes, or it would be offered; the profile stays, as a user's does.
        profile = os.path.join(folder, "tessel-window-profile")
        shutil.rmtree(os.path.join(profile, "recovery"), ignore_errors=True)
        return [tessel, "--profile", profile, path]
    if name == "geany":
        return ["geany", "--new-instance", "--no-session", "-c", os.path.join(folder, "geany-config"), path]
    return ["mousepad", path]


def window_run(disp, name, argv, title, keys, timeout):
    """One real-window run: the first frame's time, the resident set once
    idle and, with `keys`, the CPU time per typed key."""
    t0 = time.monotonic()
    proc = subprocess.Popen(argv, env=disp.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        wid = None
        while wid is None:
            if proc.poll() is not None:
                raise RuntimeError("%s exited with %s before its window showed" % (name, proc.returncode))
            if time.monotonic() - t0 > timeout:
                raise Timeout()
            wid = find_window(disp.env, title)
            if wid is None:
                time.sleep(0.002)
        first = time.monotonic() - t0
        wait_idle(proc.pid, timeout)
        rss = resident(proc.pid)
        per_key = None
        if keys:
            subprocess.run(["xdotool", "windowfocus", wid], env=disp.env, capture_output=True)
            time.sleep(0.2)
            idle0, t_idle = cpu_seconds(proc.pid), time.monotonic()
            time.sleep(1.0)
            idle_rate = (cpu_seconds(proc.pid) - idle0) / (time.monotonic() - t_idle)
            c0, t1 = cpu_seconds(proc.pid), time.monotonic()
            subprocess.run(["xdotool", "type", "--delay", "1", "x" * keys], env=disp.env,
                           capture_output=True)
            wait_idle(proc.pid, timeout, quiet=0.3)
            spent = cpu_seconds(proc.pid) - c0 - idle_rate * (time.monotonic() - t1)
            if "*" not in window_title(disp.env, wid):
                per_key = "the typed keys did not arrive (no modified mark in the title)"
            else:
                per_key = max(spent, 0.0) / keys
        return first, rss, per_key
    finally:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def window_rows(args, tessel, folder, inputs, disp):
    names = ["Tessel"] + [n for n in ("geany", "mousepad") if shutil.which(n)]
    rows = []
    for key, keys in (("10 KB", 0), ("10 MB LF", args.window_keys)):
        if key not in inputs:
            continue
        title = "tessel_window_input"
        path = os.path.join(folder, title + ".c")
        first = Row("real window: start-up to first frame", key)
        rss = Row("real window: resident memory once idle", key, unit="MB")
        cpu = Row("real window: CPU per typed key (%d keys)" % keys, key, unit="us")
        for row in (first, rss, cpu):
            for n in names:
                row.values[n] = []
        failed = {}
        for run in range(args.warmup + args.window_runs):
            for n in names:
                if n in failed:
                    continue
                shutil.copyfile(inputs[key], path)
                result, why = attempt(lambda: window_run(disp, n, window_argv(n, tessel, folder, path),
                                                         title, keys, args.timeout), args.timeout)
                if why:
                    failed[n] = why
                    continue
                f, r, k = result
                if run >= args.warmup:
                    first.values[n].append(f)
                    rss.values[n].append(r)
                    if isinstance(k, str):
                        cpu.values[n] = k
                    elif isinstance(cpu.values[n], list):
                        cpu.values[n].append(k)
            print("  real window %s run %d%s done" % (key, run + 1, "" if run >= args.warmup else " (warm-up)"),
                  file=sys.stderr)
        for n, why in failed.items():
            for row in (first, rss, cpu):
                row.values[n] = why
        rows += [first, rss] + ([cpu] if keys else [])
    return names, rows


# --- the table -----------------------------------------------------------

def fmt(values, unit):
    if values is None or values == []:
        return "-"
    if isinstance(values, str):
        return values
    med = statistics.median(values)
    if unit == "s":
        f = lambda v: ("%.1f ms" % (v * 1000)) if v < 10 else ("%.1f s" % v)
        return "%s (%s-%s)" % (f(med), f(min(values)).split()[0], f(max(values)))
    if unit == "MB":
        return "%.0f MB (%.0f-%.0f)" % (med / 1e6, min(values) / 1e6, max(values) / 1e6)
    if unit == "us":
        return "%.3f ms (%.3f-%.3f)" % (med * 1000, min(values) * 1000, max(values) * 1000)
    raise ValueError(unit)


def fmt_ratio(pairs):
    if not pairs:
        return "-"
    return "%.2fx (%.2f-%.2f)" % (statistics.median(pairs), min(pairs), max(pairs))


def print_table(title, rows, names):
    header = ["row", "input"]
    for n in names:
        header.append(n)
        if n != "Tessel":
            header.append("Tessel/" + n)
    lines = ["", "### " + title, "", "| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for row in rows:
        cells = [row.label + (" (%s)" % row.note if row.note else ""), row.key]
        for n in names:
            cell = fmt(row.values.get(n), row.unit)
            if n == "Tessel" and row.unit == "MB" and getattr(row, "size", None) and isinstance(row.values.get(n), list) and row.values[n]:
                cell += " = %.2f bytes per file byte" % (statistics.median(row.values[n]) / row.size)
            cells.append(cell)
            if n != "Tessel":
                cells.append(fmt_ratio(row.ratio(n)))
        lines.append("| " + " | ".join(cells) + " |")
    print("\n".join(lines))
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessel", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--warmup", type=int, default=1, help="runs of each program not counted")
    ap.add_argument("--sizes", default="1,10,100", help="MB, comma separated")
    ap.add_argument("--gigabyte", action="store_true", help="add the 1000 MB inputs (slow: minutes a row)")
    ap.add_argument("--timeout", type=float, default=120.0)
    ap.add_argument("--keys", type=int, default=20000, help="keys typed in the typing row")
    ap.add_argument("--window-keys", type=int, default=200, help="keys typed in the real window")
    ap.add_argument("--window-runs", type=int, default=3)
    ap.add_argument("--rows", default="startup,quit,end,save,edit,replace,type,window")
    args = ap.parse_args()
    args.tessel = os.path.abspath(args.tessel)

    programs = [("Tessel", lambda *a: tessel_task(args.tessel, *a))]
    for name, binary, maker in (("vim", shutil.which("vim.basic") or shutil.which("vim"), ex_task),
                                ("neovim", shutil.which("nvim"), ex_task),
                                ("nano", shutil.which("nano"), nano_task),
                                ("micro", shutil.which("micro"), micro_task)):
        if binary:
            programs.append((name, lambda *a, b=binary, m=maker: m(b, *a)))
    names = [p[0] for p in programs]

    folder = tempfile.mkdtemp(prefix="tessel_compare_")
    try:
        sizes = [int(s) for s in args.sizes.split(",") if s]
        if args.gigabyte and 1000 not in sizes:
            sizes.append(1000)
        print("generating inputs in %s ..." % folder, file=sys.stderr)
        inputs = make_inputs(folder, sizes)
        window_inputs = {"10 KB": inputs["small"]}
        if "window" in args.rows.split(","):
            window_inputs["10 MB LF"] = inputs.get("10 MB LF") or write(
                folder, "window10.c", Generator(12345).make(10_000_000))
        wanted = args.rows.split(",")
        rows = []
        labels = {"quit": "open + quit", "end": "open + Ctrl+End + quit",
                  "save": "open + save unchanged",
                  "edit": "open + one edit + save",
                  "replace": "Replace All %s + save" % WORD}
        for kind in wanted:
            if kind == "startup":
                row, _ = measure(args, programs, "start-up to first frame", "startup", "10 KB",
                                 inputs["small"], folder)
                row.note = "Tessel headless to its exit; the others to the first line shown"
                rows.append(row)
            elif kind in labels:
                for key in [k for k in inputs if k != "small"]:
                    if kind not in ("quit", "end", "save") and key.startswith("1000"):
                        continue  # 1 GB: opening and saving only, or the run takes hours
                    row, peaks = measure(args, programs, labels[kind], kind, key, inputs[key], folder)
                    if kind == "save":
                        row.note = "the file must be written: its mtime moves, its bytes stay"
                    rows.append(row)
                    if kind == "quit":
                        peaks.size = os.path.getsize(inputs[key])
                        rows.append(peaks)
            elif kind == "type":
                key = "%d MB LF" % max(s for s in sizes if s < 1000)
                # The first line from the middle on that starts with a letter,
                # so that every program's line start is column 0.
                with open(inputs[key], "rb") as f:
                    lines = f.read().split(b"\n")
                middle = len(lines) // 2
                while not lines[middle][:1].isalpha():
                    middle += 1
                del lines
                typing = [p for p in programs if p[0] in ("Tessel", "vim", "neovim")]
                many, _ = measure(args, typing, "typing", "type:%d:%d" % (middle, args.keys), key, inputs[key], folder)
                none, _ = measure(args, typing, "typing", "type:%d:0" % middle, key, inputs[key], folder)
                row = Row("one key typed in the middle (%d keys, less the run without them)" % args.keys,
                          key, unit="us", note="Tessel edit + repaint; vim and neovim edit alone")
                for n in names:
                    m, z = many.values.get(n), none.values.get(n)
                    if n not in [p[0] for p in typing]:
                        row.values[n] = TYPING_LEFT_OUT
                    elif isinstance(m, str) or isinstance(z, str) or not m or not z:
                        row.values[n] = m if isinstance(m, str) else z
                    else:
                        base = statistics.median(z)
                        row.values[n] = [(v - base) / args.keys for v in m]
                rows.append(row)
        if rows:
            print_table("In a terminal or headless (paired over %d runs after %d warm-up)"
                        % (args.runs, args.warmup), rows, names)

        if "window" in wanted:
            disp = VirtualDisplay(folder)
            if disp.env is None:
                print("\n(real-window rows left out: Xvfb or xdotool is missing)")
            else:
                try:
                    wnames, wrows = window_rows(args, args.tessel, folder, window_inputs, disp)
                finally:
                    disp.close()
                print_table("Real windows under Xvfb (paired over %d runs after %d warm-up)" % (args.window_runs, args.warmup),
                            wrows, wnames)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
