#!/usr/bin/env python3
"""Checks the host's layers from its #include lines.

Every folder with a library is a unit: core, config, shell, services/<name>, src/<name>. A quoted
include names a header under some unit's include root (<unit>/include/...); that makes an edge from
the including unit to the named one. The check fails when
  - core includes anything of another unit (it is the bottom layer),
  - anything but the app wiring (src/app) includes the app wiring,
  - the units' include graph has a cycle.
Tests (tests/) are not a unit: they may include any layer.

Usage: check_layers.py <host folder>   (exit 1 and one line per violation when it fails)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".hpp", ".h", ".cpp", ".cc", ".c")
APP = "src/app"
CORE = "core"


def unit_of(relative_path):
    """The unit a file of the host belongs to, or None (tests, generated or loose files)."""
    parts = relative_path.split("/")
    if parts[0] in ("core", "config", "shell"):
        return parts[0]
    if parts[0] in ("services", "src") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return None


def scan(root):
    """Every source file of a unit, and which unit owns each header under an include root."""
    files = {}
    headers = {}
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d != "tests" or folder != root)
        for name in names:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            unit = unit_of(relative)
            if unit is None:
                continue
            files[relative] = unit
            marker = "/include/"
            if marker in "/" + relative:
                spelled = ("/" + relative).split(marker, 1)[1]
                headers[spelled] = unit
    return files, headers


def edges(root, files, headers):
    """(from unit, to unit) -> the first file and include line that makes the edge."""
    found = {}
    for relative, unit in sorted(files.items()):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for spelled in INCLUDE.findall(text):
            target = headers.get(spelled)
            if target is None or target == unit:
                continue  # a file of its own folder, or nothing of the host
            found.setdefault((unit, target), (relative, spelled))
    return found


def find_cycle(graph):
    """One cycle of the unit graph as a list of units, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def check(root):
    files, headers = scan(root)
    found = edges(root, files, headers)
    problems = []
    for (source, target), (where, spelled) in sorted(found.items()):
        if source == CORE:
            problems.append(f'{where}: core includes "{spelled}" of {target}; core depends on nothing of the host')
        if target == APP:
            problems.append(f'{where}: {source} includes "{spelled}"; only the app wiring ({APP}) knows it')
    graph = {}
    for source, target in found:
        graph.setdefault(source, set()).add(target)
    cycle = find_cycle(graph)
    if cycle:
        steps = []
        for a, b in zip(cycle, cycle[1:]):
            where, spelled = found[(a, b)]
            steps.append(f'{a} -> {b} ({where}: "{spelled}")')
        problems.append("include cycle between folders: " + "; ".join(steps))
    return problems, len(files)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    problems, count = check(argv[1])
    if count == 0:
        print(f"layering: no source files under {argv[1]}", file=sys.stderr)
        return 1
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"layering: {count} files, no violation")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
