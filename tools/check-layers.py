#!/usr/bin/env python3
"""Checks every #include "..." under src/ against the layer table of docs/DEVELOPING.md.

The table is the one after the line holding "layer table"; each row names a part, the files
it holds (folders ending in "/" or single files, relative to src/; the longest match wins),
the parts it may include besides itself, and whether it may include Qt. "generated" among
the parts allows headers made at build time (not under src/). Fails, listing each offending
include, on an edge the table does not allow; also on a file that belongs to no part.

Usage: tools/check-layers.py [REPO]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_table(doc):
    """{part: (paths, allowed parts, qt allowed)} from the doc's layer table."""
    lines = open(doc, encoding="utf-8").read().splitlines()
    start = next((i for i, l in enumerate(lines) if "layer table" in l), None)
    if start is None:
        raise SystemExit(f"check-layers: no layer table in {doc}")
    parts = {}
    for line in lines[start + 1:]:
        if not line.startswith("|"):
            if parts:
                break
            continue
        cells = [c.strip().strip("`") for c in line.strip().strip("|").split("|")]
        if len(cells) < 4 or cells[0] in ("part", "") or set(cells[0]) <= set("-: "):
            continue
        name, paths, allowed, qt = cells[:4]
        paths = [p.strip("`") for p in paths.replace(",", " ").split()]
        allowed = {a.strip("`") for a in allowed.replace(",", " ").split() if a != "-"}
        parts[name] = (paths, allowed, qt.lower().startswith("yes"))
    if not parts:
        raise SystemExit(f"check-layers: the layer table of {doc} has no rows")
    for name, (_, allowed, _) in parts.items():
        unknown = allowed - set(parts) - {"generated"}
        if unknown:
            raise SystemExit(f"check-layers: {name} may include unknown parts {sorted(unknown)}")
    return parts


def part_of(rel, parts):
    """The part a path relative to src/ belongs to: the longest path of the table that holds it."""
    best, best_len = None, -1
    for name, (paths, _, _) in parts.items():
        for p in paths:
            hit = rel.startswith(p) if p.endswith("/") else rel == p
            if hit and len(p) > best_len:
                best, best_len = name, len(p)
    return best


def check(repo):
    src = os.path.join(repo, "src")
    parts = read_table(os.path.join(repo, "docs", "DEVELOPING.md"))
    problems = []
    for folder, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, f)
            rel = os.path.relpath(path, src)
            part = part_of(rel, parts)
            if part is None:
                problems.append(f"src/{rel}: belongs to no part of the layer table")
                continue
            _, allowed, qt = parts[part]
            with open(path, encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, name = m.groups()
                    where = f"src/{rel}:{number}"
                    if kind == "<":
                        if re.match(r"Q[A-Za-z]|qt", name) and not qt:
                            problems.append(f"{where}: {part} includes Qt (<{name}>)")
                        continue
                    target = os.path.join(src, name)
                    if not os.path.exists(target):
                        local = os.path.join(folder, name)
                        if os.path.exists(local):
                            target = local
                        elif "generated" in allowed:
                            continue
                        else:
                            problems.append(f'{where}: "{name}" is no file under src/')
                            continue
                    other = part_of(os.path.relpath(target, src), parts)
                    if other != part and other not in allowed:
                        problems.append(f'{where}: {part} includes {other} ("{name}")')
    return problems


def main():
    repo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(repo)
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} includes the layer table of docs/DEVELOPING.md "
              "does not allow")
        return 1
    print("layers: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
