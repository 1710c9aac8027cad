#!/usr/bin/env python3
"""Namespaces follow folders, so a module's nested namespace can share its last name with another
module's (tavrin::pipeline::threading and tavrin::threading). Inside the enclosing namespace the
short name then means the nested one, and a reference meant for the other resolves silently to a
class of the same name there. Such names must be written qualified from a point where they are
unique (tavrin::threading::X, pipeline::threading::X); this check fails on any that is not.

usage: check-namespaces.py <source root>"""
import os, re, signal, sys

signal.signal(signal.SIGPIPE, signal.SIG_DFL)

root = sys.argv[1]
OPEN = re.compile(r'^\s*namespace\s+(\w+)\s*\{')
chains_by_file = {}
for top in sorted(os.listdir(root)):
    if top.startswith(".") or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
        continue
    for dp, _, fs in os.walk(os.path.join(root, top)):
        for f in fs:
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dp, f)
            chain, chains = [], []
            for line in open(path, errors="replace"):
                m = OPEN.match(line)
                if m:
                    chain.append(m.group(1))
                    continue
                if chain:
                    chains.append(tuple(chain))
                    chain = []
            chains_by_file[path] = [c for c in chains if c and c[0] == "tavrin"]

# Test helpers keep their own namespaces (tavrin::test, <area>::test), which follow no folder.
declared = {c[:i] for cs in chains_by_file.values() for c in cs for i in range(1, len(c) + 1)}
# For every scope S, the names that S's nested namespaces hide from code inside S.
hidden = {}
for ns in declared:
    if len(ns) >= 3 and ns[-1] != "test" and ("tavrin", ns[-1]) in declared:
        hidden.setdefault(ns[:-1], set()).add(ns[-1])

failures = 0
for path, chains in sorted(chains_by_file.items()):
    names = set()
    for chain in chains:
        for i in range(1, len(chain) + 1):
            names |= hidden.get(chain[:i], set())
    if not names:
        continue
    pattern = re.compile(r'(?<![\w:])(' + "|".join(sorted(names)) + r')::')
    for number, line in enumerate(open(path, errors="replace"), 1):
        code = line.split("//", 1)[0]
        if OPEN.match(code):
            continue
        for m in pattern.finditer(code):
            failures += 1
            if failures <= 50:
                print(f"{os.path.relpath(path, root)}:{number}: '{m.group(1)}::' is hidden here by a nested "
                  f"namespace of the same name: qualify it (tavrin::{m.group(1)}:: or its enclosing namespace)")
sys.exit(1 if failures else 0)
