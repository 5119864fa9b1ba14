#!/usr/bin/python3
"""Frame times of the browser build beside the native game's (a benchmark, not a test).

    bench/web_frame_times.py BUILD_WEB NATIVE_BUILD [CAR]

Prints, for a whole scripted visit drawn by the software path: the median, 95th percentile and
worst frame (game step plus drawing) natively and in headless Chromium (the page's
?script=...&frametimes=1); then the animation frames of twelve seconds of play in the page
(splash and menu, real time) with WebGL and in software; the first drawn frame after opening the
page; and the download size. Headless Chromium here draws WebGL with its software GPU
(SwiftShader), so the WebGL figures say little about a real device's GPU.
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


def summary(times):
    times = sorted(times)
    if not times:
        return "no frames"
    p95 = times[min(len(times) - 1, int(0.95 * len(times)))]
    return f"{len(times):6d} frames  median {statistics.median(times):6.2f} ms  p95 {p95:6.2f} ms  worst {times[-1]:7.2f} ms"


def read_times(text):
    rows = [line.split() for line in text.splitlines() if line and not line.startswith("#")]
    return [float(u) + float(d) for u, d in rows]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    web, native = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    car = sys.argv[3] if len(sys.argv) > 3 else "3"
    tmp = tempfile.mkdtemp(prefix="gp-web-bench-")
    site = os.path.join(tmp, "site")
    shutil.copytree(web, site)
    script = subprocess.run([os.path.join(native, "tests", "e2e", "print_visit_script"), car,
                             os.path.join(native, "assets")], check=True, capture_output=True, text=True).stdout
    with open(os.path.join(site, "visit.txt"), "w") as f:
        f.write(script)
    server = Server(site)
    try:
        times = os.path.join(tmp, "native_times.txt")
        subprocess.run([os.path.join(native, "garagepals"), "--headless", "--script", os.path.join(site, "visit.txt"),
                        "--seed", "7", "--frame-times", times, "--save-dir", os.path.join(tmp, "save"),
                        "--data", os.path.join(native, "assets")], check=True)
        with open(times) as f:
            print("whole visit, software, 1136x640, native:  " + summary(read_times(f.read())))

        b = Browser(1136, 640)
        try:
            b.open(server.url("index.html?script=visit.txt&seed=7&frametimes=1"))
            b.wait_for("window.garagePalsDone", timeout=600)
            text = b.evaluate("Module.FS.readFile('/run/frame_times.txt', {encoding: 'utf8'})")
            print("whole visit, software, 1136x640, browser: " + summary(read_times(text)))
        finally:
            b.close()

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
        size = sum(os.path.getsize(os.path.join(web, n)) for n in os.listdir(web))
        print(f"download: {size / 1e6:.1f} MB ({', '.join(sorted(os.listdir(web)))})")
    finally:
        server.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
