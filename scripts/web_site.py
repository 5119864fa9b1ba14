#!/usr/bin/python3
"""The browser build's site, put together from the program, the assets and the page (scripts/web.sh
calls it; the browser tests call it again after changing a file).

    web_site.py pack ASSETS OUT     the asset packs, from the staged assets folder
    web_site.py site OUT WEB        the versions: OUT/index.html and OUT/sw.js from WEB's templates

The packs (each fetched whole by the page and unpacked into its file system under /assets):

    garagepals.data      sounds, particles and everything else that is not a picture
    garagepals-1x.data   the pictures at one pixel per design unit (/assets/NAME.png)
    garagepals-2x.data   the same pictures at twice the pixels (/assets/2x/NAME.png), fetched
                         instead of the 1x ones on a screen that shows them

A pack is "GPPACK1\\n", the length of its index (4 bytes, little-endian), the index (JSON: a list
of [path, size] in order) and the files' bytes one after the other.

Every file of the site gets a version made from its contents. index.html names each file it loads
with its version (page.js?v=...) and carries the table of all of them (window.GaragePalsSite),
which the page's loader reads; sw.js carries the same table. So a file that changes gets a new
name for the browser and its caches, and a file that does not keeps its own: an update downloads
only what changed.
"""

import hashlib
import json
import os
import re
import struct
import sys

MAGIC = b"GPPACK1\n"
PACKS = ("garagepals.data", "garagepals-1x.data", "garagepals-2x.data")
# Written from templates here; the page names index.html by its site version, and the browser
# fetches sw.js itself.
GENERATED = ("index.html", "sw.js")
MANIFEST = "manifest.webmanifest"
# The files the page fetches itself, only those a device uses (web/loader.js and web/sw.js say the same).
LOADED_BY_THE_PAGE = re.compile(r"^garagepals[^/]*\.(js|wasm|data)$")


def write_pack(out_path, entries):
    """entries: (path in the page's file system, file on disk), in order."""
    index = [[path, os.path.getsize(source)] for path, source in entries]
    head = json.dumps(index, separators=(",", ":")).encode()
    with open(out_path, "wb") as out:
        out.write(MAGIC + struct.pack("<I", len(head)) + head)
        for _, source in entries:
            with open(source, "rb") as f:
                out.write(f.read())


def pack(assets, out):
    def files(folder):
        return sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n))
                      and not n.startswith(("_", ".")))
    top = files(assets)
    write_pack(os.path.join(out, PACKS[0]),
               [("/assets/" + n, os.path.join(assets, n)) for n in top if not n.endswith(".png")])
    write_pack(os.path.join(out, PACKS[1]),
               [("/assets/" + n, os.path.join(assets, n)) for n in top if n.endswith(".png")])
    double = os.path.join(assets, "2x")
    write_pack(os.path.join(out, PACKS[2]),
               [("/assets/2x/" + n, os.path.join(double, n)) for n in (files(double) if os.path.isdir(double) else [])])


def version_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def site(out, web):
    names = sorted(n for n in os.listdir(out) if os.path.isfile(os.path.join(out, n)) and n not in GENERATED)
    files = {n: {"v": version_of(os.path.join(out, n)), "size": os.path.getsize(os.path.join(out, n))} for n in names}

    # The manifest names its icons by their versions too (the browser fetches them itself).
    manifest = os.path.join(out, MANIFEST)
    if os.path.exists(manifest):
        with open(manifest) as f:
            text = f.read()
        text = re.sub(r'"src": "([^"?]+)(?:\?v=[0-9a-f]+)?"',
                      lambda m: f'"src": "{m.group(1)}?v={files[m.group(1)]["v"]}"' if m.group(1) in files else m.group(0),
                      text)
        with open(manifest, "w") as f:
            f.write(text)
        files[MANIFEST] = {"v": version_of(manifest), "size": os.path.getsize(manifest)}
    for n in names:
        if LOADED_BY_THE_PAGE.match(n):
            # The page checks what it fetches itself (the program, the packs) against its digest.
            with open(os.path.join(out, n), "rb") as f:
                files[n]["sha256"] = hashlib.sha256(f.read()).hexdigest()

    with open(os.path.join(web, "index.html")) as f:
        html = f.read()

    def versioned(m):
        name = m.group(2)
        return f'{m.group(1)}="{name}?v={files[name]["v"]}"' if name in files else m.group(0)
    html = re.sub(r'\b(src|href)="([^"?#:]+)"', versioned, html)
    # The site's version covers every file and the page itself.
    listing = "".join(f"{n} {files[n]['v']}\n" for n in names) + html
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    table = json.dumps({"version": version, "files": files}, separators=(",", ":"), sort_keys=True)
    html = html.replace("@SITE@", table)
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(html)
    files["index.html"] = {"v": version, "size": len(html.encode())}

    with open(os.path.join(web, "sw.js")) as f:
        worker = f.read()
    table = json.dumps({"version": version, "files": files}, separators=(",", ":"), sort_keys=True)
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(worker.replace("@SITE@", table))
    return version


def main(argv):
    if len(argv) == 4 and argv[1] == "pack":
        pack(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "site":
        print(site(argv[2], argv[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
