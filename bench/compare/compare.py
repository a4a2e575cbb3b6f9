#!/usr/bin/env python3
"""Tessel beside vim and nano on the same inputs, in the same run.

Every figure is the median of RUNS runs (with min and max) of one whole
program run, timed from the start of the process to its exit. Every run's
output file is checked byte for byte against the expected file (sed makes
the expected file of a replacement), so a fast wrong answer fails the row.

  Tessel  is driven with --script (steps in a file);
  vim     with ex commands (-u NONE -i NONE -N -n -es -c ...), stdin /dev/null;
  nano    through a pseudo-terminal (80x24, TERM=xterm): keys are written to
          it once the file is read, and its screen output is drained.

Start-up to the first painted frame: vim and nano in the pseudo-terminal,
until the file's first line shows in their output (their exit is not
timed); Tessel until its exit after a script whose one step checks that the
first line is on its headless screen (so its figure includes its exit).
Peak memory: the largest resident set of the open + quit runs (wait4).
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


# --- the programs --------------------------------------------------------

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
    return lambda timeout: run_plain([tessel, "--script", script, path], folder, timeout)


def vim_task(vim, folder, task, path):
    base = [vim, "-u", "NONE", "-i", "NONE", "-N", "-n"]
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


def nano_task(nano, folder, task, path):
    argv = [nano, "--ignorercfiles", path]
    if task == "startup":
        return lambda timeout: run_pty(argv, folder, timeout, b"\x00", b"", until_output=b"bench input")
    ctrl = lambda c: bytes([ord(c) & 0x1F])
    save = ctrl("o") + b"\r"
    keys = {
        "quit": ctrl("x"),
        "end": b"\x1b/" + ctrl("x"),  # Alt+/ : the last line
        "save": save + ctrl("x"),
        "edit": b"x" + save + ctrl("x"),
        "replace": ctrl("\\") + WORD.encode() + b"\r" + NEW_WORD.encode() + b"\r" + b"A" + save + ctrl("x"),
    }
    if task.startswith("type"):
        line, count = task_args(task)
        keys[task] = ctrl("_") + str(line + 1).encode() + b"\r" + b"x" * count + save + ctrl("x")
    return lambda timeout: run_pty(argv, folder, timeout, b"Read ", keys[task])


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


# --- the table -----------------------------------------------------------

def fmt(values, unit="s"):
    if values is None:
        return "-"
    if isinstance(values, str):
        return values
    med = statistics.median(values)
    if unit == "s":
        f = lambda v: ("%.0f ms" % (v * 1000)) if v < 10 else ("%.1f s" % v)
        return "%s (%s-%s)" % (f(med), f(min(values)).split()[0], f(max(values)))
    if unit == "MB":
        return "%.0f MB (%.0f-%.0f)" % (med / 1e6, min(values) / 1e6, max(values) / 1e6)
    if unit == "us":
        return "%.3f ms (%.3f-%.3f)" % (med * 1000, min(values) * 1000, max(values) * 1000)
    raise ValueError(unit)


def ratio(a, b):
    if a is None or b is None or isinstance(a, str) or isinstance(b, str):
        return "-"
    return "%.2fx" % (statistics.median(a) / statistics.median(b))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tessel", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="1,10,100", help="MB, comma separated")
    ap.add_argument("--timeout", type=float, default=120.0)
    ap.add_argument("--keys", type=int, default=20000, help="keys typed in the typing row")
    ap.add_argument("--rows", default="startup,quit,end,save,edit,replace,type,rss")
    args = ap.parse_args()
    args.tessel = os.path.abspath(args.tessel)

    vim = shutil.which("vim.basic") or shutil.which("vim")
    nano = shutil.which("nano")
    programs = [("Tessel", lambda *a: tessel_task(args.tessel, *a))]
    if vim:
        programs.append(("vim", lambda *a: vim_task(vim, *a)))
    if nano:
        programs.append(("nano", lambda *a: nano_task(nano, *a)))
    names = [p[0] for p in programs]

    folder = tempfile.mkdtemp(prefix="tessel_compare_")
    try:
        sizes = [int(s) for s in args.sizes.split(",") if s]
        print("generating inputs in %s ..." % folder, file=sys.stderr)
        inputs = make_inputs(folder, sizes)
        work = os.path.join(folder, "work.c")
        rows_wanted = args.rows.split(",")
        table = []

        def measure(label, task, key, per=None, base_task=None):
            original = inputs[key]
            expect = expected_digest(task, original, folder)
            results = {n: [] for n in names}
            rss = {n: [] for n in names}
            failed = {}
            for name in names:
                if (name, task, key) in SKIPPED:
                    failed[name] = SKIPPED[(name, task, key)]
            for run in range(args.runs):
                for name, make in programs:
                    if name in failed:
                        continue
                    shutil.copyfile(original, work)
                    try:
                        elapsed, peak = make(folder, task, work)(args.timeout)
                    except Timeout:
                        failed[name] = "> %.0f s (timeout)" % args.timeout
                        continue
                    except RuntimeError as e:
                        failed[name] = "failed: %s" % e
                        continue
                    if task != "startup" and sha(work) != expect:
                        failed[name] = "WRONG OUTPUT"
                        continue
                    results[name].append(elapsed)
                    rss[name].append(peak)
                print("  %s %s run %d done" % (label, key, run + 1), file=sys.stderr)
            out = {n: failed.get(n, results[n] or None) for n in names}
            return out, rss

        for row in rows_wanted:
            if row == "startup":
                r, _ = measure("start-up to first frame", "startup", "small")
                table.append(("start-up to first frame", "10 KB", r))
            elif row in ("quit", "end", "save", "edit", "replace"):
                label = {"quit": "open + quit", "end": "open + Ctrl+End + quit",
                         "save": "open + save unchanged", "edit": "open + one edit + save",
                         "replace": "Replace All %s + save" % WORD}[row]
                for key in inputs:
                    if key == "small":
                        continue
                    r, rss = measure(label, row, key)
                    table.append((label, key, r))
                    if row == "quit" and "rss" in rows_wanted:
                        size = os.path.getsize(inputs[key])
                        peak = {n: (rss[n] if rss[n] and not isinstance(r[n], str) else None) for n in names}
                        table.append(("peak memory (open + quit)", key, ("MB", peak, size)))
            elif row == "type":
                for key in ["%d MB LF" % max(sizes)]:
                    # The first line from the middle on that starts with a
                    # letter, so that every program's line start is column 0.
                    with open(inputs[key], "rb") as f:
                        lines = f.read().split(b"\n")
                    middle = len(lines) // 2
                    while not lines[middle][:1].isalpha():
                        middle += 1
                    del lines
                    many, _ = measure("typing", "type:%d:%d" % (middle, args.keys), key)
                    none, _ = measure("typing", "type:%d:0" % middle, key)
                    per = {}
                    for n in names:
                        if isinstance(many[n], str) or isinstance(none[n], str) or not many[n] or not none[n]:
                            per[n] = many[n] if isinstance(many[n], str) else none[n]
                        else:
                            base = statistics.median(none[n])
                            per[n] = [(v - base) / args.keys for v in many[n]]
                    table.append(("one key typed in the middle (%d keys, less the run without them)" % args.keys, key, ("us", per)))

        print_table(table, names)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def print_table(table, names):
    header = ["row", "input"]
    for n in names:
        header.append(n)
        if n != "Tessel":
            header.append("Tessel/" + n)
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for label, key, r in table:
        unit = "s"
        extra = ""
        if isinstance(r, tuple) and r[0] == "MB":
            unit = "MB"
            _, r, size = r
            t = r.get("Tessel")
            if t:
                extra = " = %.2f bytes per file byte" % (statistics.median(t) / size)
        elif isinstance(r, tuple) and r[0] == "us":
            unit = "us"
            r = r[1]
        cells = [label, key]
        for n in names:
            cells.append(fmt(r.get(n), unit) + (extra if n == "Tessel" else ""))
            if n != "Tessel":
                cells.append(ratio(r.get("Tessel"), r.get(n)))
        lines.append("| " + " | ".join(cells) + " |")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
