#!/usr/bin/python3
"""Frame times of the browser build beside the native game's (a benchmark, not a test).

    bench/web_frame_times.py BUILD_WEB NATIVE_BUILD [CAR] [--before OLD_BUILD_WEB]

Prints, for a whole scripted visit drawn by the software path: the median, 95th percentile and
worst frame (game step plus drawing) natively and in headless Chromium (the page's
?script=...&frametimes=1); then the same visit played live on a phone (780 x 360 CSS pixels at
three device pixels each) with the CPU slowed four times, our stand-in for a phone's CPU, with
WebGL and in software (the page's ?script=...&live=1: the game itself, its screens built, its
pictures decoded ahead and drawn at the device's pixels), with the share of frames over 17.5 ms
and the wasm heap's size at the end (it only grows, so that is its most); then the animation
frames of twelve seconds of play in the page (splash and menu, real time) with WebGL and in
software; the first drawn frame after opening the page; and the download of a phone and of a
tablet. Headless Chromium here draws WebGL with its software GPU (SwiftShader), so the WebGL
figures say little about a real device's GPU. With --before, the live visits and the downloads
are measured for an older web build too (the same visit's script, its own copy of the site), each
figure printed beside today's.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser, Server  # noqa: E402

CPU_SLOWDOWN = 4
PHONE = (780, 360, 3)


def summary(times):
    times = sorted(times)
    if not times:
        return "no frames"
    p95 = times[min(len(times) - 1, int(0.95 * len(times)))]
    return f"{len(times):6d} frames  median {statistics.median(times):6.2f} ms  p95 {p95:6.2f} ms  worst {times[-1]:7.2f} ms"


def read_times(text):
    rows = [line.split() for line in text.splitlines() if line and not line.startswith("#")]
    return [float(u) + float(d) for u, d in rows]


def live_visit(server, renderer, seed):
    """The visit played live on a phone with the CPU slowed: (frame times, heap bytes)."""
    b = Browser(1136, 640)
    try:
        b.device(*PHONE)
        b.send("Emulation.setCPUThrottlingRate", {"rate": CPU_SLOWDOWN})
        b.open(server.url(f"index.html?script=visit.txt&live=1&seed={seed}&renderer={renderer}"))
        done = b.wait_for("window.garagePalsDone", timeout=1800)
        return b.evaluate("window.garagePalsFrameTimes"), done.get("heapBytes", 0)
    finally:
        b.close()


def first_visit_bytes(server, sent, width, height, ratio):
    """Bytes a fresh profile downloads until the game's first frame shows and its files are kept."""
    sent.clear()
    b = Browser(1136, 640)
    try:
        b.device(width, height, ratio)
        b.open(server.url("index.html?seed=7"))
        b.wait_for("window.garagePalsFirstFrameMs", timeout=120)
        time.sleep(3)
        return sum(s[2] for s in sent if s[1] == 200)
    finally:
        b.close()


def serve_copy(web, tmp, name, script):
    site = os.path.join(tmp, name)
    shutil.copytree(web, site)
    with open(os.path.join(site, "visit.txt"), "w") as f:
        f.write(script)
    return Server(site)


def main():
    args = sys.argv[1:]
    before = None
    if "--before" in args:
        at = args.index("--before")
        if at + 1 >= len(args):
            sys.exit(__doc__)
        before = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if len(args) < 2:
        sys.exit(__doc__)
    web, native = os.path.abspath(args[0]), os.path.abspath(args[1])
    car = args[2] if len(args) > 2 else "3"
    tmp = tempfile.mkdtemp(prefix="gp-web-bench-")
    script = subprocess.run([os.path.join(native, "tests", "e2e", "print_visit_script"), car,
                             os.path.join(native, "assets")], check=True, capture_output=True, text=True).stdout
    server = serve_copy(web, tmp, "site", script)
    builds = [("today", server)]
    if before:
        builds.append(("before", serve_copy(before, tmp, "before", script)))
    site = os.path.join(tmp, "site")
    try:
        times = os.path.join(tmp, "native_times.txt")
        subprocess.run([os.path.join(native, "garagepals"), "--headless", "--script", os.path.join(site, "visit.txt"),
                        "--seed", car, "--frame-times", times, "--save-dir", os.path.join(tmp, "save"),
                        "--data", os.path.join(native, "assets")], check=True)
        with open(times) as f:
            print("whole visit, software, 1136x640, native:  " + summary(read_times(f.read())))

        b = Browser(1136, 640)
        try:
            b.open(server.url(f"index.html?script=visit.txt&seed={car}&frametimes=1"))
            b.wait_for("window.garagePalsDone", timeout=600)
            text = b.evaluate("Module.FS.readFile('/run/frame_times.txt', {encoding: 'utf8'})")
            print("whole visit, software, 1136x640, browser: " + summary(read_times(text)))
        finally:
            b.close()

        w, h, ratio = PHONE
        for renderer in ("gl", "software"):
            for label, served in builds:
                frames, heap = live_visit(served, renderer, car)
                slow = sum(1 for t in frames if t > 17.5) / max(1, len(frames))
                print(f"whole visit live, {renderer:8s} {w}x{h} at {ratio}x, CPU slowed {CPU_SLOWDOWN}x, {label:6s}: " +
                      summary(frames) + f"  over 17.5 ms {slow:5.1%}  heap {heap / 2**20:.0f} MiB", flush=True)

        for renderer in ("gl", "software"):
            b = Browser(1280, 720)
            try:
                b.open(server.url(f"index.html?seed=7&renderer={renderer}"))
                first = b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
                time.sleep(12)
                frames = b.evaluate("window.garagePalsFrameTimes")
                which = "WebGL" if any("drawing with WebGL" in c for c in b.console) else "software"
                print(f"play, splash and menu, {renderer:8s} ({which:8s}):  " + summary(frames) +
                      f"  first frame {first:.0f} ms after opening")
            finally:
                b.close()
        for what, device in (("phone 780x360 at 1x", (780, 360, 1)), ("tablet 1024x768 at 2x", (1024, 768, 2))):
            for label, served in builds:
                print(f"first visit, {what}, {label:6s}: "
                      f"{first_visit_bytes(served, served.sent, *device) / 1e6:.1f} MB downloaded")
        size = sum(os.path.getsize(os.path.join(web, n)) for n in os.listdir(web))
        print(f"the whole build: {size / 1e6:.1f} MB ({', '.join(sorted(os.listdir(web)))})")
    finally:
        for _, served in builds:
            served.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
