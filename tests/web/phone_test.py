"""The web build on phones and tablets as headless Chromium plays them: touch events, device pixel
ratios, the browser's real autoplay rule (sound only after the user's own act), the whole screen,
the download and the cache, leaving. tests/web/web_test.py runs these with its own tests."""

import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from browser import Browser, Server

WEB = None  # set by web_test.py: the web build's folder
NATIVE = None  # and the native build tree
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")

MB = 1_000_000
PACK_1X, PACK_2X = "garagepals-1x.data", "garagepals-2x.data"
MENU_TAKES_TAPS = 4  # seconds after the menu starts


class Site:
    """A copy of the web build served on 127.0.0.1, which a test may change."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="gp-phone-site-")
        for name in os.listdir(WEB):
            shutil.copy(os.path.join(WEB, name), self.root)
        self.server = Server(self.root)

    def page(self, query=""):
        return self.server.url("index.html" + query)

    def change(self, name, edit):
        """Rewrites one file (edit: bytes -> bytes) and the site's versions, as a new build would."""
        path = os.path.join(self.root, name)
        with open(path, "rb") as f:
            data = edit(f.read())
        with open(path, "wb") as f:
            f.write(data)
        web = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web")
        subprocess.run(["/usr/bin/python3", os.path.join(SCRIPTS, "web_site.py"), "site", self.root, web],
                       check=True, capture_output=True)

    def sent(self):
        """{file: [bytes of each body sent]} since the server started or was last cleared."""
        out = {}
        for name, status, size, *_ in self.server.sent:
            if status == 200:
                out.setdefault(name, []).append(size)
        return out

    def close(self):
        self.server.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def find(tree, test):
    """Every node of a scene dump for which test(node) holds, depth first."""
    found = [tree] if test(tree) else []
    for child in tree.get("children", []):
        found += find(child, test)
    return found


class PhoneTest(unittest.TestCase):
    def setUp(self):
        self.site = Site()
        self.browsers = []

    def tearDown(self):
        for b in self.browsers:
            b.close()
        self.site.close()

    def browser(self, before_load=None):
        b = Browser(1136, 640)
        self.browsers.append(b)
        if before_load:
            b.open("about:blank", before_load=before_load)
        return b

    def start(self, b, query="?seed=7&start=Main_Scrren", width=1136, height=640, ratio=1, touch=True):
        """The game on a device of width x height CSS pixels; returns once its menu takes taps."""
        b.device(width, height, ratio, touch)
        b.open(self.site.page(query))
        b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
        time.sleep(MENU_TAKES_TAPS)

    def dump(self, b):
        self.assertEqual(b.evaluate("Module._gp_web_dump_scene()"), 1)
        return json.loads(b.evaluate("Module.FS.readFile('/run/scene.json', {encoding: 'utf8'})"))

    def at(self, b, node):
        """The page point (CSS pixels) of a node of the dump."""
        view = b.evaluate("""(() => { const r = document.getElementById('game').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height]; })()""")
        scene = self.dump_size
        x, y = node["world"]
        return view[0] + x * view[2] / scene[0], view[1] + view[3] - y * view[3] / scene[1]

    def tap_picture(self, b, texture, pick=lambda nodes: nodes[0]):
        tree = self.dump(b)
        screen = tree["children"][0]
        self.dump_size = screen["size"] if screen["size"][0] > 0 else [1136, 640]
        nodes = find(tree, lambda n: n.get("texture") == texture and n["visible"])
        self.assertTrue(nodes, f"no {texture} on the screen")
        b.tap(*self.at(b, pick(nodes)))

    def test_the_first_tap_starts_the_sound_and_on_a_touch_device_the_whole_screen(self):
        cases = [
            # (what, touch device, whole screen asked for)
            ("phone", True, True),
            ("desktop with a mouse", False, False),
        ]
        for what, touch, whole in cases:
            with self.subTest(what):
                b = Browser(1136, 640)
                try:
                    b.device(780, 360, 2, touch)
                    b.open(self.site.page("?seed=7&start=Main_Scrren"))
                    b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
                    # The menu asks for its music at once: the browser lets nothing sound yet.
                    b.wait_for("GaragePalsAudio.state().music !== null", timeout=10)
                    self.assertEqual(b.evaluate("GaragePalsAudio.state().context"), "suspended")
                    if touch:
                        b.tap(40, 180)
                    else:
                        b.click(40, 180)
                    b.wait_for("GaragePalsAudio.state().musicPlaying", timeout=5)
                    self.assertEqual(b.evaluate("GaragePalsAudio.state().context"), "running")
                    self.assertEqual(b.evaluate("!!document.fullscreenElement"), whole)
                    self.assertEqual(b.evaluate("window.garagePalsMessages"), [])
                finally:
                    b.close()

    def test_a_link_through_the_parental_gate_opens_a_tab_by_touch(self):
        b = self.browser()
        self.start(b)
        b.send("Target.setDiscoverTargets", {"discover": True})
        # The more-apps button, then the grown-up's three sums.
        self.tap_picture(b, "More_App_Icon_0.png")
        b.wait_for("(Module._gp_web_dump_scene(), Module.FS.readFile('/run/scene.json', {encoding: 'utf8'})"
                   ".indexOf('Dialog_Answer.png') >= 0)", timeout=5)
        for question in range(3):
            time.sleep(0.3)
            tree = self.dump(b)
            plus = find(tree, lambda n: n.get("texture") == "Dialog_Plus.png" and n["visible"])
            self.assertEqual(len(plus), 1, "one sum on the screen")
            row = find(tree, lambda n: any(c is plus[0] for c in n.get("children", [])))[0]
            textures = [c["texture"] for c in row["children"]]
            digits = "".join("+" if t == "Dialog_Plus.png" else t[len("Dialog_Digit_"):-4]
                             for t in textures if t.startswith("Dialog_Digit_") or t == "Dialog_Plus.png")
            a, bb = digits.split("+")
            answer = str(int(a) + int(bb))
            for button in find(tree, lambda n: n.get("texture") == "Dialog_Answer.png" and n["visible"]):
                shown = "".join(c["texture"][len("Dialog_Digit_"):-4] for c in button["children"][0]["children"])
                if shown == answer:
                    # The answer is taken while the finger is down; the tab opens as it lifts.
                    b.tap(*self.at(b, button), hold=0.15, wait=question < 2)
                    break
            else:
                self.fail(f"no button shows {answer}")
        opened = []
        deadline = time.time() + 5
        while not opened and time.time() < deadline:
            b.evaluate("0")
            # A tab the game's page opened, going to the link.
            opened = [e for e in b.events if e["method"] in ("Target.targetCreated", "Target.targetInfoChanged")
                      and e["params"]["targetInfo"].get("openerId")
                      and e["params"]["targetInfo"]["url"].startswith("https://")]
            time.sleep(0.1)
        self.assertTrue(opened, "a tab opened for the link")
        self.assertEqual(b.evaluate("GaragePalsPage.state().pendingLink"), None)

    def test_turned_upright_the_game_waits_behind_the_picture_and_comes_back(self):
        b = self.browser()
        self.start(b, width=780, height=360, ratio=2)
        b.tap(40, 180)
        b.wait_for("GaragePalsAudio.state().musicPlaying", timeout=5)
        frames = "window.garagePalsFrameTimes.length"
        turn = "getComputedStyle(document.getElementById('turn')).display"
        b.device(360, 780, 2)
        b.wait_for("GaragePalsPage.state().away", timeout=5)
        self.assertEqual(b.evaluate(turn), "flex")
        time.sleep(0.3)
        before = b.evaluate(frames)
        time.sleep(1)
        # No frame runs, the game's background hook has turned the music down, the sound rests.
        self.assertEqual(b.evaluate(frames), before)
        self.assertEqual(b.evaluate("GaragePalsAudio.state().musicVolume"), 0)
        self.assertEqual(b.evaluate("GaragePalsAudio.state().context"), "suspended")
        b.device(780, 360, 2)
        b.wait_for(f"{frames} > {before} + 10", timeout=5)
        self.assertEqual(b.evaluate(turn), "none")
        b.wait_for("GaragePalsAudio.state().musicPlaying && GaragePalsAudio.state().musicVolume > 0", timeout=5)
        self.assertEqual(b.evaluate("window.garagePalsMessages"), [])

    def test_yes_on_the_exit_question_stops_the_sound_and_a_tap_starts_again(self):
        b = self.browser()
        self.start(b)
        b.tap(40, 320)
        b.wait_for("GaragePalsAudio.state().musicPlaying", timeout=5)
        first_page = b.evaluate("performance.timeOrigin")
        kept_awake = b.evaluate("GaragePalsPage.state().wakeLock")
        b.key("Escape", "Escape")  # the back key: the menu asks whether to leave
        time.sleep(0.6)
        self.tap_picture(b, "Dialog_Yes.png")
        b.wait_for("!document.getElementById('goodbye').hidden", timeout=5)
        time.sleep(0.3)
        state = b.evaluate("GaragePalsAudio.state()")
        self.assertFalse(state["musicPlaying"], state)
        self.assertEqual(state["effects"], 0)
        self.assertNotEqual(state["context"], "running")
        self.assertTrue(kept_awake, "the screen was kept awake while the child played")
        self.assertFalse(b.evaluate("GaragePalsPage.state().wakeLock"))
        # A tap on the goodbye picture: the game again, from its start.
        b.tap(568, 320)
        b.wait_for(f"performance.timeOrigin !== {first_page} && window.garagePalsFirstFrameMs", timeout=30)
        self.assertTrue(b.evaluate("document.getElementById('goodbye').hidden"))

    def test_the_message_strip_lets_taps_through_to_the_game(self):
        # Storage refused: a message shows while the child plays on.
        b = self.browser("indexedDB.open = () => { throw new DOMException('no', 'SecurityError'); };")
        self.start(b)
        box = b.evaluate("""(() => { const r = document.querySelector('.message').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2]; })()""")
        self.assertEqual(b.evaluate(f"document.elementFromPoint({box[0]}, {box[1]}).id"), "game")
        b.evaluate("window.taps = 0; document.getElementById('game').addEventListener('pointerdown', () => taps++)")
        b.tap(*box)
        self.assertEqual(b.evaluate("window.taps"), 1)
        # The sound switch below it answers its first tap.
        b.tap(678, 560)
        b.wait_for("GaragePalsAudio.state().musicVolume === 0", timeout=5)
        self.assertEqual(len(b.evaluate("window.garagePalsMessages")), 1)

    def cached(self, b):
        """The files the cache keeps, by name, once the service worker runs the page."""
        b.wait_for("navigator.serviceWorker.controller !== null", timeout=60)
        return b.evaluate("""caches.open('garagepals').then(c => c.keys()).then(rs =>
            rs.map(r => new URL(r.url).pathname.slice(1) || 'index.html').sort())""")

    def wait_cached(self, b, names):
        deadline = time.time() + 60
        while True:
            kept = self.cached(b)
            if all(n in kept for n in names) or time.time() > deadline:
                return kept
            time.sleep(0.2)

    def test_a_first_visit_downloads_each_file_once_and_only_the_pictures_it_shows(self):
        cases = [
            # (device, width, height, pixel ratio, most bytes, the pack it uses, the pack it never asks for)
            ("1x phone", 780, 360, 1, 8 * MB, PACK_1X, PACK_2X),
            ("2x tablet", 1024, 768, 2, 20 * MB, PACK_2X, PACK_1X),
        ]
        for what, width, height, ratio, most, used, unused in cases:
            with self.subTest(what):
                self.site.server.sent.clear()
                b = Browser(1136, 640)
                try:
                    b.device(width, height, ratio)
                    b.open(self.site.page("?seed=7"))
                    b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
                    wanted = sorted(n for n in os.listdir(self.site.root) if n not in ("sw.js", unused))
                    kept = self.wait_cached(b, wanted)
                    # Kept for offline play: everything it uses, under one version each.
                    self.assertEqual(sorted(set(kept)), wanted)
                    self.assertEqual(len(kept), len(set(kept)))
                    sent = self.site.sent()
                    twice = {n: s for n, s in sent.items() if len(s) > 1 and n != "sw.js"}
                    self.assertEqual(twice, {}, [s for s in self.site.server.sent if s[0] in twice])
                    self.assertIn(used, sent)
                    self.assertNotIn(unused, sent)
                    total = sum(sum(s) for s in sent.values())
                    self.assertLessEqual(total, most, f"{total / MB:.1f} MB downloaded")
                    self.assertEqual(b.evaluate("window.garagePalsMessages"), [])
                finally:
                    b.close()

    def test_an_update_downloads_only_the_changed_file_and_applies_at_the_next_start(self):
        b = self.browser()
        self.start(b, width=780, height=360)
        files = sorted(n for n in os.listdir(self.site.root) if n not in ("sw.js", PACK_2X))
        self.wait_cached(b, files)
        self.site.server.sent.clear()
        self.site.change("audio.js", lambda text: text + b"\nwindow.garagePalsUpdated = true;\n")
        # The next visit runs the version it has, while the new one installs beside it.
        b.reload()
        b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
        b.wait_for("navigator.serviceWorker.getRegistration().then(r => !!(r && r.waiting))", timeout=60)
        self.assertFalse(b.evaluate("!!window.garagePalsUpdated"))
        # And the one after runs the new one.
        b.reload()
        b.wait_for("window.garagePalsUpdated && window.garagePalsFirstFrameMs", timeout=60)
        sent = self.site.sent()
        self.assertLessEqual(set(sent), {"audio.js", "index.html", "sw.js"}, sent)
        self.assertEqual(len(sent.get("audio.js", [])), 1, sent)
        # The old audio.js has gone from the cache, the rest is kept once.
        kept = self.wait_cached(b, files)
        self.assertEqual(sorted(kept), files)
        self.assertEqual(b.evaluate("window.garagePalsMessages"), [])

    def test_a_tiny_quota_shows_the_offline_picture_once_and_the_game_plays(self):
        b = self.browser()
        b.send("Storage.overrideQuotaForOrigin", {"origin": self.site.server.url().rstrip("/"), "quotaSize": 5 * MB})
        self.start(b)
        messages = b.evaluate("window.garagePalsMessages")
        self.assertEqual(len(messages), 1, messages)
        self.assertIn("offline", messages[0])
        self.assertEqual(b.evaluate("document.querySelectorAll('.message svg').length"), 1)
        b.tap(678, 560)  # the sound switch
        b.wait_for("GaragePalsAudio.state().musicVolume === 0", timeout=5)

    def test_a_broken_download_is_fetched_again_and_a_missing_2x_pack_falls_back(self):
        cases = [
            # (what, pixel ratio, the server's faults, a file taken away, the message expected)
            ("cut short once", 1, {PACK_1X: ["cut"]}, None, None),
            ("damaged twice", 1, {PACK_1X: ["damage", "damage"]}, None, PACK_1X),
            ("no 2x pack", 2, {}, PACK_2X, "sharp pictures"),
        ]
        for what, ratio, faults, missing, expected in cases:
            with self.subTest(what):
                site = Site()
                b = Browser(1136, 640)
                try:
                    site.server.faults.update({k: list(v) for k, v in faults.items()})
                    if missing:
                        os.remove(os.path.join(site.root, missing))
                    b.device(1136, 640, ratio)
                    b.open(site.page("?seed=7&start=Main_Scrren"))
                    b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
                    time.sleep(MENU_TAKES_TAPS)
                    messages = b.evaluate("window.garagePalsMessages")
                    if expected:
                        self.assertEqual(len(messages), 1, messages)
                        self.assertIn(expected, messages[0])
                    else:
                        self.assertEqual(messages, [])
                    # The game goes on: its sound switch answers.
                    b.tap(678, 560)
                    b.wait_for("GaragePalsAudio.state().musicVolume === 0", timeout=5)
                finally:
                    b.close()
                    site.close()

    def bands(self, b, width, height):
        """The page's edges that are black from end to end (a band the picture leaves)."""
        from pictures import read_png
        w, h, px = read_png(b.screenshot(0, 0, width, height))

        def black(points):
            dark = sum(1 for x, y in points if max(px[4 * (y * w + x):4 * (y * w + x) + 3]) < 16)
            return dark > 0.9 * len(points)
        edges = {"left": [(0, y) for y in range(h)], "right": [(w - 1, y) for y in range(h)],
                 "top": [(x, 0) for x in range(w)], "bottom": [(x, h - 1) for x in range(w)]}
        return sorted(name for name, points in edges.items() if black(points))

    def test_a_page_resized_or_turned_shows_no_band_on_the_next_screen(self):
        cases = [
            # (what, the page at first, then, the bands of the running screen in between)
            ("the address bar hidden", (780, 304), (780, 360), ["bottom", "top"]),
            ("turned from upright", (360, 640), (780, 360), ["left", "right"]),
        ]
        for what, first, then, between in cases:
            with self.subTest(what):
                b = Browser(1136, 640)
                try:
                    b.device(*first, 2)
                    b.open(self.site.page("?seed=7&start=Main_Scrren"))
                    if first[0] > first[1]:
                        b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
                        self.assertEqual(self.bands(b, *first), [])
                    else:  # the game starts behind the turn picture
                        b.wait_for("window.Module && Module.calledRun && GaragePalsPage.state().away", timeout=60)
                    b.device(*then, 2)
                    b.wait_for("window.garagePalsFirstFrameMs", timeout=60)
                    time.sleep(MENU_TAKES_TAPS)
                    # The running screen stays whole, in the middle.
                    self.assertEqual(self.bands(b, *then), between)
                    self.tap_picture(b, "Main_Scrren_Play_1.png")
                    b.wait_for("(Module._gp_web_dump_scene(), Module.FS.readFile('/run/scene.json', "
                               "{encoding: 'utf8'}).indexOf('Loading_Screen') >= 0)", timeout=10)
                    time.sleep(0.8)
                    self.assertEqual(self.bands(b, *then), [], "the next screen fills the page")
                finally:
                    b.close()

    def test_a_refused_whole_screen_or_wake_lock_is_told_once_and_the_game_goes_on(self):
        cases = [
            # (what, JavaScript run before the page's own, the message expected)
            ("no full screen in a tab", "Element.prototype.requestFullscreen = undefined;"
             " Element.prototype.webkitRequestFullscreen = undefined;", "fill the screen"),
            ("full screen refused", "Element.prototype.requestFullscreen = function () {"
             " return Promise.reject(new TypeError('refused')); };", "fill the screen"),
            ("wake lock refused", "navigator.wakeLock.request = () => Promise.reject(new DOMException('no', 'NotAllowedError'));",
             "keep the screen on"),
        ]
        for what, hook, expected in cases:
            with self.subTest(what):
                b = Browser(1136, 640)
                try:
                    b.open("about:blank", before_load=hook)
                    self.start(b, width=780, height=360, ratio=2)
                    for _ in range(3):  # asked on every tap, told once
                        b.tap(40, 180)
                        time.sleep(0.2)
                    messages = b.evaluate("window.garagePalsMessages")
                    self.assertEqual(len(messages), 1, messages)
                    self.assertIn(expected, messages[0])
                    # The game goes on: the sound runs and its switch answers.
                    b.wait_for("GaragePalsAudio.state().musicPlaying", timeout=5)
                    b.tap(678 * 780 / 1136, 360 - 80 * 360 / 640)
                    b.wait_for("GaragePalsAudio.state().musicVolume === 0", timeout=5)
                finally:
                    b.close()

    def test_while_loading_a_bar_shows_the_share_downloaded(self):
        b = self.browser()
        b.device(780, 360, 1)
        b.send("Network.enable")
        # About 8 MB/s: the download takes about a second, the bar is seen filling.
        b.send("Network.emulateNetworkConditions", {"offline": False, "latency": 20,
                                                    "downloadThroughput": 8 * MB, "uploadThroughput": MB})
        b.open(self.site.page("?seed=7"))
        seen = []
        deadline = time.time() + 60
        while time.time() < deadline:
            # Until the new page has parsed its body, neither element is there yet.
            state = b.evaluate("""(() => { const bar = document.getElementById('progress');
                const loading = document.getElementById('loading');
                if (!bar || !loading) return null;
                return [Number(bar.getAttribute('aria-valuenow')), loading.hidden]; })()""")
            if state is None:
                time.sleep(0.01)
                continue
            if state[1]:
                break
            seen.append(state[0])
            time.sleep(0.05)
        self.assertEqual(seen, sorted(seen), "the bar only grows")
        self.assertTrue(any(10 <= s <= 90 for s in seen), seen)
        self.assertEqual(seen[-1], 100, seen)

    def test_a_whole_visit_at_three_pixels_a_unit_keeps_the_heap_under_256_mib(self):
        # The visit's script played on the game itself (WebGL, the 2x pictures, decoding ahead),
        # four times as fast as real time.
        script = subprocess.run([os.path.join(NATIVE, "tests", "e2e", "print_visit_script"), "3",
                                 os.path.join(NATIVE, "assets")], check=True, capture_output=True, text=True).stdout
        with open(os.path.join(self.site.root, "visit.txt"), "w") as f:
            f.write(script)
        b = self.browser()
        b.device(780, 360, 3)
        b.open(self.site.page("?script=visit.txt&live=1&speed=4&seed=3"))
        done = b.wait_for("window.garagePalsDone", timeout=300)
        self.assertEqual(done["status"], 0)
        self.assertEqual(b.evaluate("GaragePalsPage.density()"), 2)
        # The whole visit: the photo was taken, and the game is back at car selection.
        saved = b.evaluate("Module.FS.readdir('/save')")
        self.assertIn("Photo_Car.png", saved)
        self.assertEqual(self.dump(b)["children"][0]["class"], "Level_Screen")
        heap = done["heapBytes"] / 2**20
        print(f"\n    the wasm heap after a whole visit at 3 device pixels a unit: {heap:.0f} MiB", end=" ")
        self.assertLess(heap, 256)
        self.assertEqual(b.evaluate("window.garagePalsMessages"), [])
