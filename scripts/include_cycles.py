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
by_name = {p.name: p for p in files}
# Includes name a file by its name alone, so two files of one name would be one node.
assert len(by_name) == len(files), "two sources share a file name"
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def edges(node_of):
    graph = {}
    for p in files:
        for name in include.findall(p.read_text(encoding="utf-8")):
            if name in by_name:
                a, b = node_of(p), node_of(by_name[name])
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
for title, node_of in (("file", lambda p: p.name), ("unit", lambda p: p.stem)):
    graph = edges(node_of)
    found = cycles(graph)
    print(f"{title} graph: {len(graph)} nodes with includes, {len(found)} cycles")
    for c in found:
        print("  " + " -> ".join(c))
    bad = bad or bool(found)
sys.exit(1 if bad else 0)
