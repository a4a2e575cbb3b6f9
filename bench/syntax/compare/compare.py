#!/usr/bin/env python3
"""Tessel's colouring beside pygments' on real files from installed packages.

For every language Tessel colours, a bounded sample of the files found under
the package folders (the language as Tessel chooses it from the name, the
"#!" line and mode lines), coloured by both: Tessel through
tessel_syntax_classes, pygments through the lexer of the same language. Each
non-blank character gets a class, comment, string, keyword, number or other,
and the table gives per language the files, the characters, the share of
characters both put in the same class, and the share of pygments' comment and
string characters that Tessel colours the same.

A runaway is a file where, from some line to its end (or for many lines
together), one side colours whole lines as a string or a comment and the
other does not. Each is listed with the file's first line and the lines
where it starts. Runaways whose start matches a construct pygments is known
to colour wrongly are listed as such.
"""

import argparse
import collections
import glob
import multiprocessing
import os
import random
import re
import subprocess
import sys

# Folders of installed packages that hold sources.
DEFAULT_ROOTS = [
    "/usr/lib/ruby", "/usr/share/rubygems-integration", "/usr/share/perl", "/usr/share/perl5",
    "/usr/lib/x86_64-linux-gnu/perl5", "/usr/lib/x86_64-linux-gnu/perl-base",
    "/usr/lib/python3", "/usr/lib/go", "/usr/share/go", "/usr/share/javascript",
    "/usr/lib/node_modules", "/usr/share/nodejs", "/usr/share/lua", "/usr/share/php",
    "/usr/include", "/etc", "/usr/share/texlive/texmf-dist/tex/latex/base",
    "/usr/share/texmf/tex", "/usr/bin", "/usr/sbin", "/usr/lib/systemd/system",
    "/usr/share/applications", "/usr/share/doc", "/usr/share/cmake", "/usr/share/xml",
    "/usr/share/mime", "/usr/share/bash-completion", "/usr/share/shunit2", "/usr/share/cmake-*",
    "/usr/lib/x86_64-linux-gnu/cmake", "/usr/share/go-*", "/usr/lib/go-*", "/usr/share/lintian",
]

MAX_FILE_BYTES = 192 * 1024

# Tessel language -> pygments lexer alias (None: by extension, below).
LEXERS = {
    "c-family": None, "basic": "vbnet", "markup": None, "plain-text": "text",
    "javascript": "javascript", "typescript": "typescript", "go": "go", "rust": "rust",
    "kotlin": "kotlin", "swift": "swift", "objective-c": "objective-c", "css": "css",
    "python": "python", "shell": "bash", "perl": "perl", "ruby": "ruby", "cmake": "cmake",
    "makefile": "make", "yaml": "yaml", "toml": "toml", "dockerfile": "docker",
    "json": "json", "sql": "sql", "markdown": "markdown", "lua": "lua", "tex": "tex",
    "r": "r", "scala": "scala", "php": "php", "meson": "meson", "go-module": "text",
    "ini": "ini", "diff": "diff",
}
C_EXTENSIONS = {"c": "c", "h": "c", "cc": "cpp", "cpp": "cpp", "cxx": "cpp", "hpp": "cpp",
                "hh": "cpp", "hxx": "cpp", "java": "java", "cs": "csharp"}
MARKUP_EXTENSIONS = {"html": "html", "htm": "html", "xhtml": "html"}

# Runaways explained by a construct on the lines where they start (or up to
# `lookback` lines before, or in a here-document still open there):
# (language, side, lookback, pattern, why). The side
# is "pygments" when pygments colours the rest as a string or comment, and
# "tessel" when Tessel does. Why starts with "pygments:" where pygments
# colours the construct wrongly, with "kept:" where Tessel's colouring is the
# editor's own rule, kept as it is.
KNOWN = [
    ("cmake", "pygments", 0, re.compile(r"#\[=*\["), "pygments: CMake bracket comment #[[ ]]"),
    ("markdown", "pygments", 0, re.compile(r"^\s*(```|~~~)\s*\S"),
     "pygments: Markdown fence with an info string"),
    ("rust", "pygments", 0, re.compile(r"\br#+\""), "pygments: Rust raw string r#\"...\"#"),
    ("perl", "tessel", 0, re.compile(r"^(__END__|__DATA__|=[a-zA-Z]\w*)"),
     "pygments: Perl POD (or __END__ data) at the end of a file"),
    ("perl", "tessel", 1 << 30, re.compile(r"^(__END__|__DATA__)\s*$"),
     "pygments: Perl POD (or __END__ data) at the end of a file"),
    ("perl", "tessel", "open here-document", re.compile(r"<<~?(['\"]?)([A-Za-z_]\w*)\1\s*[^;\s]"),
     "pygments: Perl here-document whose first line goes on after its end word"),
    ("perl", "tessel", 200, re.compile(r"\b(q|qq|qw|qr)\s+[^\w\s#=,;]"),
     "pygments: Perl quote-like operator with a blank before its delimiter"),
    ("ruby", "tessel", 0, re.compile(r"%[iI][^\w\s]"), "pygments: Ruby %i() symbol array"),
    ("plain-text", "tessel", 0, re.compile(r"/\*"),
     "kept: plain text takes the C rules' /* */ comments"),
    ("c-family", "tessel", 0, re.compile(r"/\*"), "kept: the C rules' /* */ comments"),
]


def pygments_class(token_type, language):
    from pygments import token as T
    if token_type in T.Comment.Preproc or token_type in T.Comment.PreprocFile:
        return "o"
    if token_type in T.Comment:
        return "c"
    if token_type in T.String:
        return "s"
    if token_type in T.Keyword:
        return "k"
    if token_type in T.Number:
        return "n"
    if language == "json" and token_type in T.Name.Tag:
        return "s"  # object keys are strings
    if language == "markup":
        if token_type in T.Name.Tag:
            return "k"
        if token_type in T.Name.Attribute:
            return "n"
    if token_type in T.Generic.Inserted:
        return "s"
    if token_type in T.Generic.Deleted:
        return "c"
    if token_type in T.Generic.Heading:
        return "k"
    return "o"


def lexer_alias(language, path):
    alias = LEXERS.get(language)
    if alias:
        return alias
    ext = path.rsplit(".", 1)[-1].lower() if "." in os.path.basename(path) else ""
    if language == "c-family":
        return C_EXTENSIONS.get(ext)
    if language == "markup":
        return MARKUP_EXTENSIONS.get(ext, "xml")
    return None


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "surrogateescape")


def utf16_units(ch):
    return 2 if ord(ch) > 0xFFFF else 1


def pygments_lines(job):
    """Per line, one class letter per UTF-16 unit, as the tool prints Tessel's."""
    path, language, alias = job
    try:
        from pygments.lexers import get_lexer_by_name
        lexer = get_lexer_by_name(alias, stripnl=False, stripall=False, ensurenl=False)
        text = read_text(path)
        lines, current = [], []
        for token_type, value in lexer.get_tokens(text):
            c = pygments_class(token_type, language)
            for ch in value:
                if ch == "\n":
                    lines.append("".join(current))
                    current = []
                else:
                    current.append(c * utf16_units(ch))
        lines.append("".join(current))
        # pygments reads CR LF as LF, as the tool does.
        return path, lines, None
    except Exception as e:  # a lexer that fails on a file leaves it out, named
        return path, None, f"{type(e).__name__}: {e}"


def looks_like_text(path):
    try:
        st = os.stat(path)
        if not (0 < st.st_size <= MAX_FILE_BYTES):
            return False
        with open(path, "rb") as f:
            head = f.read(8192)
        return b"\0" not in head
    except OSError:
        return False


def candidates(roots):
    seen = set()
    for root in roots:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    continue
                real = os.path.realpath(path)  # a folder may be reached twice (go-1.x)
                if real in seen:
                    continue
                if name.endswith((".gz", ".xz", ".bz2", ".zst", ".pyc", ".so", ".mo", ".png")):
                    continue
                seen.add(real)
                if looks_like_text(path):
                    yield path


def run_tool(tool, paths, languages_only):
    args = [tool] + (["--languages"] if languages_only else [])
    proc = subprocess.run(args, input="\n".join(paths) + "\n", capture_output=True,
                          text=True, errors="surrogateescape", check=True)
    return proc.stdout


def tessel_classes(tool, paths):
    out = run_tool(tool, paths, False).split("\n")
    result, k = {}, 0
    while k < len(out):
        if not out[k].startswith("F "):
            k += 1
            continue
        _, language, count, path = out[k].split(" ", 3)
        count = int(count)
        result[path] = (language, out[k + 1:k + 1 + count])
        k += 1 + count
    return result


def line_kind(classes, text):
    """The class that fills the line's non-blank characters (90 % or more), or None."""
    counts = collections.Counter(c for c, ch in zip(classes, text) if not ch.isspace())
    total = sum(counts.values())
    if total == 0:
        return None, 0
    kind, n = counts.most_common(1)[0]
    return (kind if n >= 0.9 * total else None), total


def share_of(classes, text, kind):
    chars = [c for c, ch in zip(classes, text) if not ch.isspace()]
    return sum(1 for c in chars if c == kind) / len(chars) if chars else 0.0


def runaways(text_lines, mine, theirs, min_to_end=5, min_run=25):
    """Runs of lines that `mine` colours wholly as string or comment and
    `theirs` mostly as code (neither string nor comment): one that reaches the file's end (at least
    min_to_end lines) or at least min_run lines long. Yields (start, length)."""
    runs, start, length, last_nonblank = [], None, 0, -1
    for k, text in enumerate(text_lines):
        a = mine[k] if k < len(mine) else ""
        b = theirs[k] if k < len(theirs) else ""
        kind, total = line_kind(a, text)
        if total == 0:
            continue
        last_nonblank = k
        bad = kind in ("s", "c") and share_of(b, text, "s") + share_of(b, text, "c") < 0.5
        if bad:
            if start is None:
                start, length = k, 0
            length += 1
        else:
            if start is not None and length >= min_run:
                runs.append((start, length, False))
            start = None
    if start is not None and (length >= min_to_end or length >= min_run):
        runs.append((start, length, True))
    return runs


def snippet(text_lines, start):
    picked, k = [], start
    while k >= 0 and len(picked) < 3:
        if text_lines[k].strip():
            picked.append((k, text_lines[k]))
        k -= 1
    return [(k + 1, line[:110]) for k, line in reversed(picked)]


def open_here_document(pattern, text_lines, start):
    """Whether a here-document the pattern starts is still open at line `start`."""
    word = None
    for line in text_lines[:start + 1]:
        if word is not None and line.strip() == word:
            word = None
        m = pattern.search(line)
        if m and word is None:
            word = m.group(2)
    return word is not None


def known_difference(language, side, text_lines, start):
    for lang, which, lookback, pattern, why in KNOWN:
        if lang != language or which != side:
            continue
        if lookback == "open here-document":
            if open_here_document(pattern, text_lines, start):
                return why
            continue
        lines = snippet(text_lines, start) if lookback == 0 else [
            (k, text_lines[k]) for k in range(max(0, start - lookback), start + 1)]
        if any(pattern.search(line) for _, line in lines):
            return why
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--tool", required=True, help="path of tessel_syntax_classes")
    ap.add_argument("--roots", nargs="*", default=DEFAULT_ROOTS)
    ap.add_argument("--files", type=int, default=400, help="at most this many files a language")
    ap.add_argument("--chars", type=int, default=6_000_000,
                    help="stop adding files to a language past this many characters")
    ap.add_argument("--jobs", type=int, default=max(1, min(6, os.cpu_count() or 1)))
    ap.add_argument("--seed", type=int, default=24)
    args = ap.parse_args()

    roots = sorted({d for r in args.roots for d in glob.glob(r) if os.path.isdir(d)})
    paths = list(candidates(roots))
    by_language = collections.defaultdict(list)
    for line in run_tool(args.tool, paths, True).splitlines():
        language, path = line.split(" ", 1)
        if language == "-" or lexer_alias(language, path) is None:
            continue  # unreadable, or C by default without a C extension
        if language == "basic" and "/texmf" in path:
            continue  # LaTeX classes: .cls stays a Basic extension, but these are no Basic
        by_language[language].append(path)

    rng = random.Random(args.seed)
    sample = []
    for language in sorted(by_language):
        files = sorted(by_language[language])
        rng.shuffle(files)
        chars = 0
        for path in files[:args.files]:
            if chars >= args.chars:
                break
            chars += os.path.getsize(path)
            sample.append((path, language, lexer_alias(language, path)))
    print(f"corpus: {len(paths)} text files under {len(roots)} folders; "
          f"{len(sample)} sampled", flush=True)

    tessel = tessel_classes(args.tool, [p for p, _, _ in sample])
    with multiprocessing.Pool(args.jobs) as pool:
        theirs = {}
        failed = []
        for path, lines, error in pool.imap_unordered(pygments_lines, sample, chunksize=4):
            if lines is None:
                failed.append((path, error))
            else:
                theirs[path] = lines

    stats = collections.defaultdict(lambda: collections.Counter())
    listed = []
    for path, language, alias in sample:
        if path not in theirs or path not in tessel:
            continue
        text_lines = [l[:-1] if l.endswith("\r") else l for l in read_text(path).split("\n")]
        mine = tessel[path][1]
        other = theirs[path]
        s = stats[language]
        s["files"] += 1
        for k, text in enumerate(text_lines):
            a = mine[k] if k < len(mine) else ""
            b = other[k] if k < len(other) else ""
            units = []
            for ch in text:
                units.extend([ch] * utf16_units(ch))
            for j, ch in enumerate(units):
                if ch.isspace():
                    continue
                ca = a[j] if j < len(a) else "o"
                cb = b[j] if j < len(b) else "o"
                s["chars"] += 1
                s["agree"] += ca == cb
                for kind in ("c", "s"):
                    if cb == kind:
                        s[kind + "_theirs"] += 1
                        s[kind + "_both"] += ca == kind
        for side, x, y in (("tessel", mine, other), ("pygments", other, mine)):
            for start, length, to_end in runaways(text_lines, x, y):
                lines = snippet(text_lines, start)
                known = known_difference(language, side, text_lines, start)
                listed.append((language, side, path, start + 1, length, to_end, known,
                               text_lines[0][:110], lines))
                if known:
                    s["kept" if known.startswith("kept:") else "known"] += 1
                elif side == "tessel":
                    s["tessel_runaways"] += 1
                else:
                    s["pygments_runaways"] += 1

    def pct(a, b):
        return f"{100.0 * a / b:6.2f}" if b else "     -"

    print()
    print(f"{'language':<12} {'lexer':<11} {'files':>5} {'chars':>9} {'agree %':>8} "
          f"{'comment %':>9} {'string %':>8} {'Tessel runaways':>15} "
          f"{'pygments runaways':>17} {'known pygments':>14} {'kept rules':>10}")
    aliases = {language: alias for _, language, alias in sample}
    for language in sorted(stats):
        s = stats[language]
        alias = aliases[language] if language != "c-family" else "c/cpp/java"
        print(f"{language:<12} {alias:<11} {s['files']:>5} {s['chars']:>9} "
              f"{pct(s['agree'], s['chars']):>8} {pct(s['c_both'], s['c_theirs']):>9} "
              f"{pct(s['s_both'], s['s_theirs']):>8} {s['tessel_runaways']:>15} "
              f"{s['pygments_runaways']:>17} {s['known']:>14} {s['kept']:>10}")
    total = sum(s["tessel_runaways"] for s in stats.values())
    print(f"\nTessel runaways in all: {total} (known pygments differences and kept rules "
          "listed apart)")

    for title, side in (("Tessel runaways (Tessel colours the rest as string or comment)",
                         "tessel"),
                        ("pygments runaways (pygments colours the rest as string or comment)",
                         "pygments")):
        rows = sorted((r for r in listed if r[1] == side), key=lambda r: (r[6] is not None, r[0]))
        print(f"\n{title}: {len(rows)}")
        for language, _, path, start, length, to_end, known, first, lines in rows:
            where = "to the end" if to_end else f"{length} lines"
            tag = f"  [{known}]" if known else ""
            print(f"- {language} {path}: from line {start}, {where}{tag}")
            print(f"    first line: {first}")
            for k, line in lines:
                print(f"    {k:>5}| {line}")
    if failed:
        print(f"\nfiles pygments could not colour ({len(failed)}):")
        for path, error in failed:
            print(f"- {path}: {error}")


if __name__ == "__main__":
    main()
