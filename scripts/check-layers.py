#!/usr/bin/env python3
"""Checks that every include keeps to the layers of docs/ARCHITECTURE.md: a file includes only
headers of its own folder and of the folders its layer may use.

    scripts/check-layers.py [TOP]

TOP is the repository (default: the one this script is in). Prints one line for each include that
goes against the table, naming the file, the line and the header, and exits 1; exits 0 when all
keep to it. Headers named by a path from the top ("engine/render/sprite.h") are checked; a bare
name ("visit_script.h") is the file's own folder.
"""

import os
import re
import sys

# Each layer and what it may include besides itself, lowest first. A folder of the engine is a
# layer of its own; "engine" is engine/engine.h and engine.cpp, the one Engine object.
ENGINE = ["engine/core", "engine/platform", "engine/media", "engine/render", "engine", "engine/hosts"]
MAY_USE = {
    "engine/core": [],
    "engine/platform": ["engine/core"],
    "engine/media": ["engine/core", "engine/platform"],
    "engine/render": ["engine/core", "engine/platform", "engine/media"],
    "engine": ["engine/core", "engine/platform", "engine/media", "engine/render"],
    "engine/hosts": ["engine/core", "engine/platform", "engine/media", "engine/render", "engine"],
    "gamedata": ["engine/core/math.h"],
    "app": ENGINE + ["gamedata"],
    "screens": ENGINE + ["gamedata", "app"],
    "stations": ENGINE + ["gamedata", "app"],
    "game": ENGINE + ["gamedata", "app", "screens", "stations"],
    "tools/assetgen": ["gamedata", "engine/core/math.h"],
}
# Where the checked sources are (tests, benchmarks and the web page may use anything).
CHECKED = ["engine", "gamedata", "app", "screens", "stations", "game", "tools/assetgen"]
SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The layer a file (or an included header) belongs to, by its path from the top."""
    if path in ("engine/engine.h", "engine/engine.cpp"):
        return "engine"
    best = None
    for layer in MAY_USE:
        if layer != "engine" and path.startswith(layer + "/") and (best is None or len(layer) > len(best)):
            best = layer
    return best


def allowed(layer, header):
    if layer_of(header) == layer:
        return True
    for use in MAY_USE[layer]:
        if header == use or layer_of(header) == use:
            return True
    return False


def check(top):
    problems = []
    for base in CHECKED:
        for folder, _, files in os.walk(os.path.join(top, base)):
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.relpath(os.path.join(folder, name), top).replace(os.sep, "/")
                layer = layer_of(path)
                if layer is None:
                    continue
                with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        header = m.group(1)
                        if layer_of(header) is None and not header.startswith(("engine/", "gamedata/")):
                            continue  # a library's header, or one of tests/
                        if not allowed(layer, header):
                            problems.append(f"{path}:{number}: includes {header}, which {layer}/ may not use")
    return problems


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(top)
    for p in problems:
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layers of docs/ARCHITECTURE.md", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
