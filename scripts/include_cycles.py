#!/usr/bin/env python3
"""Reports include cycles among the project's own files.

Two graphs over the `#include "..."` lines of app/, clock/, timer/ and platform/ (its parts'
folders included): files (a header that reaches itself again), and units (X.h with X.cpp as
one node, so that Settings.cpp including Unit1.h while Unit1.cpp includes Settings.h counts as
a cycle). Exits 1 on a cycle; the test `style.include_cycles` runs it.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
files = [p for d in ("app", "clock", "timer", "platform") for p in sorted((root / d).rglob("*"))
         if p.suffix in (".h", ".cpp")]
# Includes name a file by its path from the repository's root.
by_path = {p.relative_to(root).as_posix(): p for p in files}
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def edges(node_of):
    graph = {}
    for p in files:
        for name in include.findall(p.read_text(encoding="utf-8")):
            if name in by_path:
                a, b = node_of(p), node_of(by_path[name])
                if a != b:
                    graph.setdefault(a, set()).add(b)
    return graph


def cycles(graph):
    found, state, stack = [], {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(graph.get(n, ())):
            if state.get(m) == 1:
                found.append(stack[stack.index(m):] + [m])
            elif m not in state:
                visit(m)
        stack.pop()
        state[n] = 2

    for n in sorted(graph):
        if n not in state:
            visit(n)
    return found


bad = False
for title, node_of in (("file", lambda p: p.relative_to(root).as_posix()),
                        ("unit", lambda p: p.relative_to(root).with_suffix("").as_posix())):
    graph = edges(node_of)
    found = cycles(graph)
    print(f"{title} graph: {len(graph)} nodes with includes, {len(found)} cycles")
    for c in found:
        print("  " + " -> ".join(c))
    bad = bad or bool(found)
sys.exit(1 if bad else 0)
