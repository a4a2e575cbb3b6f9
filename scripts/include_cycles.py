#!/usr/bin/env python3
"""Fails when the project's own includes run in a circle.

Two graphs are checked:
- headers: a header that, through the headers it includes, includes itself;
- units: a header with its sources (foo.h with foo.cpp and foo_*.cpp beside it)
  counted as one node, so that a.cpp including b.h while b.cpp includes a.h
  is a circle too. Units must run one way in the folders of UNIT_FOLDERS;
  --all-units lists the circles of units everywhere else as well (without failing).
Usage: include_cycles.py [--all-units] [ROOT]   (default: this script's repository)
"""

import os
import re
import sys

SOURCE_DIRS = ("app", "bench", "buffer", "dialogs", "edit", "platform", "project", "resources",
               "syntax", "view")
# Where the units (a header with its sources) must include each other one way only.
UNIT_FOLDERS = ("app/",)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_files(root):
    files = {}
    for top in SOURCE_DIRS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    path = os.path.relpath(os.path.join(folder, name), root)
                    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                        files[path] = f.read()
    return files


def includes(files, path):
    """The project files `path` includes (as rooted paths or beside it)."""
    found = []
    for name in INCLUDE.findall(files[path]):
        beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if name in files:
            found.append(name)
        elif beside in files:
            found.append(beside)
    return found


def unit_of(files, path):
    """The header a file belongs with: foo.h for foo.cpp, and for foo_part.cpp
    when there is no foo_part.h."""
    stem, ext = os.path.splitext(path)
    if ext == ".h":
        return path
    if stem + ".h" in files:
        return stem + ".h"
    folder, base = os.path.split(stem)
    parts = base.split("_")
    for n in range(len(parts) - 1, 0, -1):
        header = os.path.join(folder, "_".join(parts[:n]) + ".h")
        if header in files:
            return header
    return path


def find_cycles(graph):
    """Every strongly connected component with more than one node, or a self loop."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]

    def visit(start):
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1 or node in graph.get(node, ()):
                    result.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return result


def main():
    args = sys.argv[1:]
    all_units = "--all-units" in args
    args = [a for a in args if a != "--all-units"]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..")
    files = read_files(root)
    headers, units = {}, {}
    for path in files:
        targets = includes(files, path)
        if path.endswith(".h"):
            headers[path] = set(t for t in targets if t.endswith(".h"))
        unit = unit_of(files, path)
        for target in targets:
            other = unit_of(files, target)
            if other != unit:
                units.setdefault(unit, set()).add(other)
        units.setdefault(unit, set())
    failed = False
    for cycle in find_cycles(headers):
        failed = True
        print("include circle (headers): " + " <-> ".join(cycle))
    for cycle in find_cycles(units):
        ruled = any(member.startswith(UNIT_FOLDERS) for member in cycle)
        if ruled:
            failed = True
        if ruled or all_units:
            print(f"include circle (units{'' if ruled else ', allowed'}): " + " <-> ".join(cycle))
    if failed:
        print("include_cycles: the includes above run in a circle; cut one with an interface "
              "owned by the lower side", file=sys.stderr)
        return 1
    print(f"include_cycles: {len(files)} files, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
