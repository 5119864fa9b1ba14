#!/usr/bin/python3
"""The web build in headless Chromium, against the native game's headless runs.

    tests/web/web_test.py BUILD_WEB NATIVE_BUILD [NAME...]

BUILD_WEB is scripts/web.sh's output; NATIVE_BUILD the native build tree (its garagepals, its
assets and tests/e2e/print_visit_script). Everything is served on 127.0.0.1 only.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import phone_test  # noqa: E402
from browser import Browser, Server  # noqa: E402
from pictures import read_png, share_within  # noqa: E402

WEB = NATIVE = None
SEED = "7"
FRAME = "1136x640"
MENU_SCRIPT = "at 7\nwait 1\n"
SOUND_OFF_SCRIPT = "at 7\ntap 678 80\nwait 1\n"  # the menu's sound button


class Site:
    """The web build and the tests' scripts, served from one folder."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="gp-web-site-")
        for name in os.listdir(WEB):
            shutil.copy(os.path.join(WEB, name), self.root)
        os.mkdir(os.path.join(self.root, "scripts"))
        self.server = Server(self.root)

    def script(self, name, text):
        with open(os.path.join(self.root, "scripts", name), "w") as f:
            f.write(text)
        return "scripts/" + name

    def page(self, query=""):
        return self.server.url("index.html" + query)

    def close(self):
        self.server.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def run_script(browser, site, name, text, extra=""):
    """Plays a script in the page; returns (status, events)."""
    path = site.script(name, text)
    browser.open(site.page(f"?script={path}&seed={SEED}&frame={FRAME}{extra}"))
    done = browser.wait_for("window.garagePalsDone", timeout=300)
    browser.evaluate("GaragePalsStorage.idle()")
    return done["status"], browser.evaluate("window.garagePalsEvents")


def native_run(script_text, workdir, extra=()):
    """Plays a script in the native headless runner (with the extra arguments); returns (status, events)."""
    script = os.path.join(workdir, "script.txt")
    with open(script, "w") as f:
        f.write(script_text)
    events = os.path.join(workdir, "events.jsonl")
    status = subprocess.run([os.path.join(NATIVE, "garagepals"), "--headless", "--script", script, "--events", events,
                             "--seed", SEED, "--frame", FRAME, "--save-dir", os.path.join(workdir, "save"),
                             "--data", os.path.join(NATIVE, "assets"), *extra], cwd=workdir).returncode
    with open(events) as f:
        return status, [json.loads(line) for line in f if line.strip()]


def visit_script(car, shot_dir, taps=False):
    return subprocess.run([os.path.join(NATIVE, "tests", "e2e", "print_visit_script"), str(car),
                           os.path.join(NATIVE, "assets"), shot_dir] + (["--taps"] if taps else []),
                          check=True, capture_output=True, text=True).stdout


def comparable(events):
    return [e for e in events if e["type"] != "memory"]


class WebTest(unittest.TestCase):
    def setUp(self):
        self.site = Site()
        self.browsers = []
        self.tmp = tempfile.mkdtemp(prefix="gp-web-test-")

    def tearDown(self):
        if os.environ.get("GP_WEB_KEEP"):
            print("kept", self.tmp)
            self.tmp = tempfile.mkdtemp()
        for b in self.browsers:
            b.close()
        self.site.close()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def browser(self):
        b = Browser(1136, 640)
        self.browsers.append(b)
        return b

    def assertPicturesMatch(self, native_png, web_png, what):
        if native_png == web_png:
            return
        share = share_within(native_png, web_png, levels=3)
        self.assertGreaterEqual(share, 0.99, f"{what}: only {share:.2%} of pixels within 3 levels")

    def test_whole_visit_matches_the_native_run(self):
        car = 3
        native_shots = os.path.join(self.tmp, "shots")
        os.mkdir(native_shots)
        status, native_events = native_run(visit_script(car, native_shots), self.tmp)
        self.assertEqual(status, 0)

        b = self.browser()
        web_status, web_events = run_script(b, self.site, "visit.txt", visit_script(car, "/run"))
        self.assertEqual(web_status, 0)
        self.assertEqual(comparable(web_events), comparable(native_events))
        self.assertTrue(any(e["type"] == "saved" for e in native_events), "the visit saves pictures")

        shots = sorted(os.listdir(native_shots))
        self.assertGreaterEqual(len(shots), 6)
        for name in shots:
            web_png = b.file("/run/" + name)
            with open(os.path.join(self.tmp, "web-" + name), "wb") as f:
                f.write(web_png)
            with open(os.path.join(native_shots, name), "rb") as f:
                self.assertPicturesMatch(f.read(), web_png, name)

        saved = sorted(n for n in os.listdir(os.path.join(self.tmp, "save")) if n.endswith(".png"))
        self.assertEqual(saved, sorted(n for n in b.evaluate("Module.FS.readdir('/save')") if n.endswith(".png")))
        for name in saved:
            with open(os.path.join(self.tmp, "save", name), "rb") as f:
                self.assertPicturesMatch(f.read(), b.file("/save/" + name), name)
        # What the browser keeps is what the game wrote.
        kept = b.evaluate("""new Promise(r => { const q = indexedDB.open('garagepals');
            q.onsuccess = () => { const k = q.result.transaction('files').objectStore('files').getAllKeys();
            k.onsuccess = () => r(k.result); }; })""")
        self.assertIn("/save/settings.ini", kept)
        for name in saved:
            self.assertIn("/save/" + name, kept)

    def test_a_visit_by_taps_alone_with_easy_touch_matches_the_native_run(self):
        car = 6
        status, native_events = native_run(visit_script(car, self.tmp, taps=True), self.tmp, ["--easy-touch"])
        self.assertEqual(status, 0)
        self.assertEqual([e["name"] for e in native_events if e["type"] == "scene"][-3:],
                         ["Level_5", "Loading_Screen", "Level_Screen"], "every station was done by taps")
        b = self.browser()
        web_status, web_events = run_script(b, self.site, "taps.txt", visit_script(car, "/run", taps=True),
                                            "&easy-touch=1")
        self.assertEqual(web_status, 0)
        self.assertEqual(comparable(web_events), comparable(native_events))

    def test_easy_touch_from_the_query_is_kept_until_turned_off(self):
        b = self.browser()

        def easy(query, reload=False):
            """Whether the page, opened with query (or reloaded), starts the game with easy touch."""
            b.evaluate("window.garagePalsLeft = true")  # the page before has this mark, the next one not
            if reload:
                b.reload()
            else:
                b.open(self.site.page(query))
            b.wait_for("!window.garagePalsLeft && window.garagePalsFirstFrameMs !== undefined")
            return "--easy-touch" in b.evaluate("window.garagePalsArguments")

        b.open("about:blank")
        self.assertFalse(easy("?seed=7"), "off at first")
        self.assertTrue(easy("?easy-touch=1&seed=7"))
        self.assertTrue(easy(None, reload=True), "kept through a reload")
        self.assertTrue(easy("?seed=7"), "and for the visits after")
        self.assertEqual(b.evaluate("window.garagePalsMessages"), [])
        # Another value: one message, and easy touch stays as it was.
        self.assertTrue(easy("?easy-touch=yes&seed=7"))
        messages = b.evaluate("window.garagePalsMessages")
        self.assertEqual(len(messages), 1, messages)
        self.assertIn('not "yes"', messages[0])
        self.assertFalse(easy("?easy-touch=0&seed=7"))
        self.assertFalse(easy(None, reload=True), "turned off for good")
        self.assertFalse(easy("?seed=7"))
        # A scripted run takes it from its own query only.
        easy("?easy-touch=1&seed=7")
        status, _ = run_script(b, self.site, "menu.txt", MENU_SCRIPT)
        self.assertEqual(status, 0)
        self.assertNotIn("--easy-touch", b.evaluate("window.garagePalsArguments"))
        # The manifest's second entry opens the game with easy touch.
        manifest = json.loads(b.evaluate("fetch('manifest.webmanifest').then(r => r.text())"))
        self.assertEqual([(s["name"], s["url"]) for s in manifest["shortcuts"]],
                         [("Garage Pals \u2013 easy touch", "./index.html?easy-touch=1")])

    def test_settings_survive_a_reload(self):
        b = self.browser()
        status, events = run_script(b, self.site, "sound_off.txt", SOUND_OFF_SCRIPT)
        self.assertEqual(status, 0)
        self.assertIn({"key": "isMusicOn", "value": False},
                      [{"key": e["key"], "value": e["value"]} for e in events if e["type"] == "setting"])
        status, events = run_script(b, self.site, "menu.txt", MENU_SCRIPT)
        self.assertEqual(status, 0)
        first = next(e for e in events if e["type"] == "setting" and e["key"] == "isMusicOn")
        self.assertIs(first["value"], False, "the switch read back after the reload")
        volumes = [e for e in events if e["type"] == "volume"]
        self.assertEqual(volumes[-1]["music"], 0)

    def test_a_reload_in_the_middle_of_saving_leaves_whole_files(self):
        b = self.browser()
        path = self.site.script("sound_off.txt", SOUND_OFF_SCRIPT)
        b.open(self.site.page(f"?script={path}&seed={SEED}"))
        b.wait_for("window.garagePalsDone", timeout=300)
        # Away at once, whatever the store is still writing.
        status, events = run_script(b, self.site, "menu.txt", MENU_SCRIPT)
        self.assertEqual(status, 0)
        self.assertEqual([e for e in events if e["type"] == "error"], [])
        text = b.file("/save/settings.ini").decode()
        self.assertTrue(text.endswith("# end\n"), text)

    def test_starts_from_the_service_worker_with_the_server_gone(self):
        b = self.browser()
        b.device(1136, 640, 1, touch=False)
        b.open(self.site.page())
        b.wait_for("window.garagePalsFirstFrameMs")
        b.wait_for("navigator.serviceWorker.controller !== null", timeout=60)
        # Every file the page uses is kept (a screen of one pixel a unit never uses the 2x pictures).
        files = sorted(n for n in os.listdir(WEB) if n not in ("sw.js", "garagepals-2x.data"))
        kept = b.wait_for(f"""caches.open('garagepals').then(c => c.keys()).then(reqs => reqs.length >= {len(files)} &&
              reqs.map(r => new URL(r.url).pathname.slice(1)).sort())""", timeout=60)
        self.assertEqual(kept, files)
        # Installable: Chromium finds nothing missing in the manifest, icons and service worker.
        self.assertEqual(b.send("Page.getInstallabilityErrors").get("installabilityErrors"), [])
        manifest = json.loads(b.evaluate("fetch('manifest.webmanifest').then(r => r.text())"))
        self.assertEqual((manifest["display"], manifest["orientation"]), ("fullscreen", "landscape"))
        self.site.server.stop()
        b.reload()
        b.wait_for("window.garagePalsFirstFrameMs !== undefined", timeout=30)
        time.sleep(1)
        self.assertEqual(b.evaluate("window.garagePalsMessages"), [])

    def test_touches_and_clicks_reach_the_game_at_every_pixel_ratio(self):
        # The menu's sound button at (678, 80) in design units: on a 1136 x 640 page, page pixel
        # (678, 560) whatever the device's pixel ratio. Each press turns the music off or on.
        for ratio in (1, 2):
            with self.subTest(ratio=ratio):
                b = Browser(1136, 640)
                try:
                    b.viewport(1136, 640, ratio)
                    b.open(self.site.page("?seed=7&start=Main_Scrren"))
                    b.wait_for("window.garagePalsFirstFrameMs")
                    self.assertEqual(b.evaluate("[document.getElementById('game').width, "
                                                "document.getElementById('game').height]"),
                                     [1136 * ratio, 640 * ratio], "the canvas has the device's pixels")
                    time.sleep(4)  # the menu takes taps 3.5 s after it starts
                    b.touch([(5, 678, 560)])
                    b.wait_for("GaragePalsAudio.state().musicVolume === 0", timeout=5)
                    time.sleep(0.6)
                    b.click(678, 560)
                    b.wait_for("GaragePalsAudio.state().musicVolume > 0", timeout=5)
                    # A press beside the button changes nothing.
                    b.touch([(6, 678, 460)])
                    time.sleep(0.6)
                    self.assertGreater(b.evaluate("GaragePalsAudio.state().musicVolume"), 0)
                    # The browser's back gesture is the game's back key: the page stays.
                    url = b.evaluate("location.href")
                    b.evaluate("history.back()")
                    time.sleep(0.5)
                    self.assertEqual(b.evaluate("location.href"), url)
                    self.assertEqual(b.evaluate("window.garagePalsMessages"), [])
                finally:
                    b.close()

    def test_a_hidden_tab_is_the_game_in_the_background(self):
        b = self.browser()
        b.viewport(1136, 640)
        b.open(self.site.page("?seed=7&start=Main_Scrren"))
        b.wait_for("window.garagePalsFirstFrameMs")
        b.wait_for("GaragePalsAudio.state().musicVolume > 0", timeout=5)
        show = """(hidden => { Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
            Object.defineProperty(document, 'visibilityState', {configurable: true,
              get: () => hidden ? 'hidden' : 'visible'});
            document.dispatchEvent(new Event('visibilitychange')); })"""
        b.evaluate(show + "(true)")
        # The game's background hook turns the music down.
        b.wait_for("GaragePalsAudio.state().musicVolume === 0", timeout=5)
        b.evaluate(show + "(false)")
        b.wait_for("GaragePalsAudio.state().musicVolume > 0", timeout=5)

    def test_draws_with_webgl_and_in_software_without_it(self):
        lose = "Module.ctx.getExtension('WEBGL_lose_context').loseContext()"
        cases = [
            # (what, JavaScript before the page's own, JavaScript once it draws, the note, messages)
            ("webgl", "", "", "drawing with WebGL", 0),
            ("no webgl", "HTMLCanvasElement.prototype.getContext = (function (get) { return function (kind, o) {"
                         " return /webgl/.test(kind) ? null : get.call(this, kind, o); }; })"
                         "(HTMLCanvasElement.prototype.getContext);", "", "drawing in software", 0),
            ("webgl taken away", "", lose, "took WebGL away", 1),
        ]
        for what, hook, then, note, messages in cases:
            with self.subTest(what):
                b = Browser(1136, 640)
                try:
                    b.viewport(1136, 640)
                    if hook:
                        b.open("about:blank", before_load=hook)
                    b.open(self.site.page("?seed=7&start=Main_Scrren"))
                    b.wait_for("window.garagePalsFirstFrameMs")
                    time.sleep(1)
                    if then:
                        b.evaluate(then)
                        time.sleep(1)
                    b.evaluate("0")  # the console's lines so far come in with the answer
                    self.assertTrue(any(note in c for c in b.console), b.console)
                    # The menu is on the screen: many colours, no black page.
                    w, h, px = read_png(b.screenshot(400, 200, 200, 120))
                    colours = {px[i:i + 3] for i in range(0, len(px), 4)}
                    self.assertGreater(len(colours), 50)
                    self.assertEqual(len(b.evaluate("window.garagePalsMessages")), messages)
                finally:
                    b.close()

    def test_bad_input_gets_one_message_and_the_game_goes_on(self):
        cases = [
            # (what, script run or not, JavaScript run before the page's own, expected message part)
            ("storage refused", False,
             "indexedDB.open = () => { throw new DOMException('no', 'SecurityError'); };", "keeps nothing"),
            ("storage full", True,
             "IDBObjectStore.prototype.put = function () { throw new DOMException('full', 'QuotaExceededError'); };",
             "storage is full"),
            ("no audio", False, "window.AudioContext = undefined; window.webkitAudioContext = undefined;",
             "no sound"),
        ]
        for what, scripted, hook, expected in cases:
            with self.subTest(what):
                b = Browser(1136, 640)
                try:
                    b.open("about:blank", before_load=hook)
                    if scripted:
                        status, _ = run_script(b, self.site, "sound_off.txt", SOUND_OFF_SCRIPT)
                        self.assertEqual(status, 0)
                    else:
                        b.open(self.site.page())
                        b.wait_for("window.garagePalsFirstFrameMs")
                        b.click(568, 320)
                        time.sleep(0.5)
                        # Frames go on after the message.
                        before = b.evaluate("performance.now()")
                        b.wait_for(f"document.getElementById('game').width > 0 && performance.now() > {before + 300}")
                    messages = b.evaluate("window.garagePalsMessages")
                    self.assertEqual(len(messages), 1, messages)
                    self.assertIn(expected, messages[0])
                finally:
                    b.close()

    def test_a_missing_and_a_damaged_picture_are_named_and_the_game_goes_on(self):
        b = self.browser()
        b.open("about:blank", before_load="""window.garagePalsBeforeStart = FS => {
            FS.unlink('/assets/MS_Title.png'); FS.writeFile('/assets/MS_Car.png', 'not a picture'); };""")
        status, events = run_script(b, self.site, "menu.txt", MENU_SCRIPT)
        self.assertEqual(status, 0)
        errors = [e["message"] for e in events if e["type"] == "error"]
        # Each is named, and nothing else goes wrong.
        names = ("MS_Title.png", "MS_Car.png")
        for name in names:
            self.assertTrue(any(name in m for m in errors), errors)
        self.assertTrue(all(any(name in m for name in names) for m in errors), errors)
        self.assertTrue(any(e["type"] == "scene" and e["name"] == "Main_Scrren" for e in events), events)

    def test_a_page_opened_from_a_file_says_how_to_serve_it(self):
        b = self.browser()
        b.open("file://" + os.path.join(WEB, "index.html"))
        messages = b.wait_for("window.garagePalsMessages && window.garagePalsMessages.length && window.garagePalsMessages")
        self.assertEqual(len(messages), 1)
        self.assertIn("http.server", messages[0])


class Counting(unittest.TextTestResult):
    pass


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    WEB, NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    phone_test.WEB, phone_test.NATIVE = WEB, NATIVE
    runner = unittest.TextTestRunner(verbosity=2, resultclass=Counting)
    suite = unittest.TestSuite()
    for case in (WebTest, phone_test.PhoneTest):
        suite.addTests(unittest.defaultTestLoader.loadTestsFromTestCase(case))
    # A name or two after the folders runs only the tests whose names contain one of them.
    only = sys.argv[3:]
    if only:
        suite = unittest.TestSuite(t for t in suite if any(o in t.id() for o in only))
    result = runner.run(suite)
    # A test whose subtests fail is counted once.
    failed = len({str(getattr(t, "test_case", t)) for t, _ in result.failures + result.errors})
    print(f"web: {result.testsRun - failed} passed, {failed} failed")
    sys.exit(0 if failed == 0 else 1)
