#!/usr/bin/python3
"""The Windows build under Wine, against the native game's headless runs.

    tests/windows/windows_test.py BUILD_WINDOWS NATIVE_BUILD [TEST_NAME...]

BUILD_WINDOWS is the output of scripts/windows.sh --tests (the zip, the installer, the test
programs); NATIVE_BUILD the native build tree (its garagepals, its assets and
tests/e2e/print_visit_script). Wine runs with a prefix and a home folder of its own inside
BUILD_WINDOWS (wine/, wine-home/), so neither the user's Wine nor their home is touched; 64-bit
programs run with `wine`.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

WINDOWS = NATIVE = None
VERSION = None
LIMIT_PACKAGE = 25 << 20
LIMIT_EXE = 4 << 20


def wine_env():
    env = dict(os.environ)
    env.update(WINEPREFIX=os.path.join(WINDOWS, "wine"), HOME=os.path.join(WINDOWS, "wine-home"),
               WINEDLLOVERRIDES="mscoree,mshtml=", WINEDEBUG="-all", SDL_AUDIODRIVER="dummy")
    env.pop("DISPLAY", None)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"):
        env.pop(name, None)
    return env


def wine(*args, env=None, timeout=300, cwd=None):
    """Runs a Windows program; (status, stdout, stderr)."""
    p = subprocess.run(["wine", *args], env=env or wine_env(), cwd=cwd, capture_output=True, timeout=timeout)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def wait_for_wine():
    """Waits until every program of the prefix has ended (an uninstaller runs on in a copy of itself)."""
    subprocess.run(["wineserver", "-w"], env=wine_env(), timeout=300)


def windows_path(path):
    """A Linux path as Wine's programs see it (the drive Z: is the root)."""
    return "Z:" + path


def registry(key):
    """The values of a registry key: {name: text}, or None when the key is not there."""
    status, out, _ = wine("reg", "query", key)
    if status != 0:
        return None
    values = {}
    for line in out.replace("\r", "").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = parts[2]
    return values


def visit_script(car, shot_dir):
    out = subprocess.run([os.path.join(NATIVE, "tests/e2e/print_visit_script"), str(car),
                          os.path.join(NATIVE, "assets"), shot_dir], capture_output=True, check=True)
    return out.stdout.decode()


def files_in(folder):
    """{relative path: bytes} of every file under folder, the save-folder lock aside."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            if name == ".garagepals.lock":
                continue
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class Visit:
    """One whole visit of car 3, played natively once; each Windows run is compared with it."""

    native = None

    def __init__(self, tmp):
        self.tmp = tmp

    def play_native(self):
        if Visit.native is None:
            work = tempfile.mkdtemp(prefix="gp-windows-native-")
            with open(os.path.join(work, "visit.txt"), "w") as f:
                f.write(visit_script(3, "shots"))
            os.mkdir(os.path.join(work, "shots"))
            subprocess.run([os.path.join(NATIVE, "garagepals"), "--headless", "--seed", "3", "--frame", "1280x720",
                            "--save-dir", "save", "--script", "visit.txt", "--events", "events.jsonl"],
                           cwd=work, check=True, capture_output=True)
            Visit.native = work
        return Visit.native

    def play_windows(self, exe, save_dir=None, extra=()):
        """Plays the same visit with a Windows garagepals.exe; the folder of its run."""
        native = self.play_native()
        work = tempfile.mkdtemp(prefix="gp-windows-run-", dir=self.tmp)
        shutil.copy(os.path.join(native, "visit.txt"), work)
        os.mkdir(os.path.join(work, "shots"))
        save = save_dir or "save"
        status, out, err = wine(exe, "--headless", "--seed", "3", "--frame", "1280x720", "--save-dir", save,
                                "--script", "visit.txt", "--events", "events.jsonl", *extra, cwd=work)
        return work, status, out + err

    def assertSame(self, test, work, save_dir=None):
        native = self.play_native()
        with open(os.path.join(native, "events.jsonl"), "rb") as f:
            native_events = f.read()
        with open(os.path.join(work, "events.jsonl"), "rb") as f:
            test.assertEqual(f.read(), native_events, "the events, byte for byte")
        test.assertIn(b'"name":"Level_5"', native_events)
        native_shots = files_in(os.path.join(native, "shots"))
        test.assertGreaterEqual(len(native_shots), 6)
        test.assertEqual(files_in(os.path.join(work, "shots")), native_shots, "the screenshots, byte for byte")
        saved = files_in(save_dir or os.path.join(work, "save"))
        test.assertEqual(saved, files_in(os.path.join(native, "save")), "settings, photo and car, byte for byte")


class WindowsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="gp-windows-test-", dir=os.path.join(WINDOWS, "wine-home"))
        self.visit = Visit(self.tmp)

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def unzipped(self):
        """The zip unpacked into a folder of its own, as a family would; its garagepals.exe."""
        folder = os.path.join(self.tmp, "unzipped")
        with zipfile.ZipFile(os.path.join(WINDOWS, f"garagepals-{VERSION}-windows-x64.zip")) as z:
            z.extractall(folder)
        exe = glob.glob(os.path.join(folder, "*", "garagepals.exe"))
        self.assertEqual(len(exe), 1, "one garagepals.exe in the zip's one folder")
        return exe[0]

    def test_unit_suites_pass_under_wine(self):
        p = subprocess.run(["ctest", "--output-on-failure", "-j", str(max(2, os.cpu_count() // 2))],
                           cwd=WINDOWS, env=wine_env(), capture_output=True, timeout=1200)
        self.assertEqual(p.returncode, 0, p.stdout.decode()[-20000:] + p.stderr.decode()[-5000:])

    def test_sizes_are_within_their_limits(self):
        exe = self.unzipped()
        zip_size = os.path.getsize(os.path.join(WINDOWS, f"garagepals-{VERSION}-windows-x64.zip"))
        setup_size = os.path.getsize(os.path.join(WINDOWS, f"garagepals-{VERSION}-setup.exe"))
        exe_size = os.path.getsize(exe)
        print(f"\n  zip {zip_size / 1e6:.1f} MB, installer {setup_size / 1e6:.1f} MB, "
              f"stripped garagepals.exe {exe_size / 1e6:.2f} MB", file=sys.stderr)
        self.assertLessEqual(zip_size, LIMIT_PACKAGE)
        self.assertLessEqual(setup_size, LIMIT_PACKAGE)
        self.assertLessEqual(exe_size, LIMIT_EXE)

    def test_the_unzipped_game_plays_the_native_visit_byte_for_byte(self):
        work, status, output = self.visit.play_windows(self.unzipped())
        self.assertEqual(status, 0, output)
        self.visit.assertSame(self, work)

    def test_a_save_folder_past_260_characters_named_outside_the_code_page_works(self):
        deep = os.path.join(self.tmp, "Фото 写真 ñ")
        while len(windows_path(deep)) < 300:
            deep = os.path.join(deep, "Garage Pals élève " + str(len(deep)))
        work, status, output = self.visit.play_windows(self.unzipped(), save_dir=windows_path(deep))
        self.assertEqual(status, 0, output)
        self.visit.assertSame(self, work, save_dir=deep)

    def test_the_console_gets_help_version_and_errors(self):
        exe = self.unzipped()
        status, out, _ = wine(exe, "--version")
        self.assertEqual((status, out.replace("\r\n", "\n")), (0, f"garagepals {VERSION}\n"))
        status, out, _ = wine(exe, "--help")
        self.assertEqual(status, 0)
        for folder in ("%APPDATA%\\GaragePals", "%LOCALAPPDATA%\\GaragePals", "%PROGRAMDATA%\\GaragePals"):
            self.assertIn(folder, out.replace("\n", " ").replace("  ", " "))
        status, _, err = wine(exe, "--frame", "12x7")
        self.assertEqual(status, 2)
        self.assertIn("12x7", err)

    def test_bad_input_gets_one_message_and_the_visit_goes_on(self):
        exe = self.unzipped()
        assets = os.path.join(os.path.dirname(exe), "assets")
        os.remove(os.path.join(assets, "View_2_Hummer_Obj_1.png"))
        with open(os.path.join(assets, "boomLizi.plist"), "w") as f:
            f.write("<plist><dict><key>maxParticles</key>")
        with open(os.path.join(self.tmp, "a file"), "w") as f:
            f.write("not a folder")
        work, status, output = self.visit.play_windows(
            exe, extra=("--pictures", windows_path(os.path.join(self.tmp, "a file"))))
        self.assertEqual(status, 0, output)
        with open(os.path.join(work, "events.jsonl"), encoding="utf-8") as f:
            events = f.read()
        self.assertIn('"name":"Level_5"', events, "the visit plays to the end")
        for named in ("View_2_Hummer_Obj_1.png", "boomLizi.plist", "a file"):
            self.assertIn(named, output, f"a message names {named}")
        self.assertEqual(output.count("boomLizi.plist"), 1, output)

    def start_without_installations(self):
        """Uninstalls what an earlier, failed run may have left in the prefix."""
        for hive in ("HKCU", "HKLM"):
            entry = registry(hive + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall\GaragePals")
            if entry:
                self.uninstall(entry)

    def uninstall(self, entry):
        """Runs the entry's silent uninstaller ("...\\Uninstall Garage Pals.exe" /Mode /S) and waits for it."""
        quiet = entry["QuietUninstallString"]
        uninstaller, args = quiet[1:quiet.index('"', 1)], quiet[quiet.index('"', 1) + 1:].split()
        status, out, err = wine(uninstaller, *args)
        self.assertEqual(status, 0, out + err)
        wait_for_wine()

    def test_the_installer_installs_silently_plays_and_uninstalls_leaving_the_childs_files(self):
        self.start_without_installations()
        env = wine_env()
        status, out, err = wine(os.path.join(WINDOWS, f"garagepals-{VERSION}-setup.exe"), "/S", env=env)
        self.assertEqual(status, 0, out + err)
        wait_for_wine()
        key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\GaragePals"
        entry = registry(key)
        self.assertIsNotNone(entry, "an entry in Add or Remove Programs")
        self.assertEqual(entry.get("DisplayName"), "Garage Pals")
        self.assertEqual(entry.get("DisplayVersion"), VERSION)
        self.assertEqual(entry.get("Publisher"), "The Garage Pals developers")
        self.assertGreater(int(entry.get("EstimatedSize", "0"), 16), 10000, "the size, in KB")
        folder = entry["InstallLocation"]
        self.assertIn("Programs", folder, "per user by default")
        status, unix_folder, _ = wine("winepath", "-u", folder)
        unix_folder = unix_folder.strip()
        self.assertTrue(os.path.isfile(os.path.join(unix_folder, "garagepals.exe")))
        start_menu = glob.glob(os.path.join(WINDOWS, "wine", "drive_c", "users", "*", "AppData", "Roaming",
                                            "Microsoft", "Windows", "Start Menu", "Programs", "Garage Pals.lnk"))
        self.assertEqual(len(start_menu), 1, "a Start-menu entry")

        # The installed game plays the visit, and a run in its own folders leaves the child's files.
        work, status, output = self.visit.play_windows(folder + "\\garagepals.exe")
        self.assertEqual(status, 0, output)
        self.visit.assertSame(self, work)
        status, out, err = wine(folder + "\\garagepals.exe", "--headless", "--until", "1")
        self.assertEqual(status, 0, out + err)
        childs = glob.glob(os.path.join(WINDOWS, "wine", "drive_c", "users", "*", "AppData", "Roaming",
                                        "GaragePals", "settings.ini"))
        self.assertEqual(len(childs), 1, "the settings in %APPDATA%\\GaragePals")

        # Uninstalled as Settings > Apps would do it, silently, and waited for.
        self.uninstall(entry)
        self.assertFalse(os.path.exists(unix_folder), f"left behind: {os.listdir(unix_folder) if os.path.exists(unix_folder) else ''}")
        self.assertIsNone(registry(key))
        self.assertFalse(os.path.exists(start_menu[0]))
        self.assertTrue(os.path.isfile(childs[0]), "the child's settings stay")

    def test_the_installer_can_install_for_every_user_of_the_machine(self):
        # (No space in the folder: Wine would quote the argument, and /D= takes no quotes.)
        for folder in (None, "C:\\Games\\GaragePals"):
            with self.subTest(folder=folder):
                self.install_for_every_user(folder)

    def install_for_every_user(self, folder):
        self.start_without_installations()
        options = ("/S", "/AllUsers") + (("/D=" + folder,) if folder else ())
        status, out, err = wine(os.path.join(WINDOWS, f"garagepals-{VERSION}-setup.exe"), *options)
        self.assertEqual(status, 0, out + err)
        wait_for_wine()
        key = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\GaragePals"
        entry = registry(key)
        self.assertIsNotNone(entry, "an entry in Add or Remove Programs for every user")
        if folder:
            self.assertEqual(entry["InstallLocation"], folder, "the folder given with /D")
        else:
            self.assertIn("Program Files", entry["InstallLocation"])
        self.assertIsNone(registry(key.replace("HKLM", "HKCU")), "nothing for one user alone")
        _, unix_folder, _ = wine("winepath", "-u", entry["InstallLocation"])
        unix_folder = unix_folder.strip()
        self.assertTrue(os.path.isfile(os.path.join(unix_folder, "garagepals.exe")))
        start_menu = os.path.join(WINDOWS, "wine", "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                                  "Programs", "Garage Pals.lnk")
        self.assertTrue(os.path.isfile(start_menu), "a Start-menu entry for every user")
        self.uninstall(entry)
        self.assertFalse(os.path.exists(unix_folder))
        self.assertFalse(os.path.exists(start_menu))
        self.assertIsNone(registry(key))

    def test_the_window_draws_with_both_renderers_and_a_second_game_exits_1(self):
        if not shutil.which("Xvfb") or not shutil.which("import"):
            self.skipTest("no Xvfb or ImageMagick import")
        exe = self.unzipped()
        display_file = os.path.join(self.tmp, "display")
        with open(display_file, "w") as fd:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd.fileno()), "-screen", "0", "1920x1080x24",
                                     "-nolisten", "tcp"], pass_fds=[fd.fileno()], stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.getsize(display_file) > 0:
                    break
                time.sleep(0.1)
            with open(display_file) as f:
                env = dict(wine_env(), DISPLAY=":" + f.read().strip())
            for renderer in ("gl", "software"):
                with self.subTest(renderer=renderer):
                    self.assertEqual(self.window_draws(exe, renderer, env), "800x450")
            # On a screen scaled to 200 % the window keeps its size in points: twice the pixels.
            dpi_keys = (r"HKCU\Control Panel\Desktop",
                        r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts")
            try:
                for key in dpi_keys:
                    wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "192", "/f")
                subprocess.run(["wineserver", "-k"], env=wine_env())
                self.assertEqual(self.window_draws(exe, "gl", env), "1600x900")
            finally:
                for key in dpi_keys:
                    wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")
                subprocess.run(["wineserver", "-k"], env=wine_env())
        finally:
            xvfb.terminate()
            xvfb.wait()

    def window_draws(self, exe, renderer, env):
        """Opens the window; once it draws, checks that a second game is refused. The size it drew."""
        save = os.path.join(self.tmp, "save-" + renderer)
        log = open(os.path.join(self.tmp, renderer + ".log"), "w+")
        game = subprocess.Popen(["wine", exe, "--renderer", renderer, "--window", "800x450", "--save-dir",
                                 windows_path(save)], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            shot = os.path.join(self.tmp, renderer + ".png")
            colours = 0
            for _ in range(60):  # the menu is up a few seconds after the start
                time.sleep(0.5)
                if subprocess.run(["import", "-window", "root", shot], env=env, capture_output=True).returncode:
                    continue
                p = subprocess.run(["identify", "-format", "%k", shot], capture_output=True)
                colours = int(p.stdout or b"0")
                if colours > 1000:
                    break
            log.seek(0)
            self.assertGreater(colours, 1000, f"a picture that is not flat; the game said: {log.read()}")
            size = subprocess.run(["convert", shot, "-trim", "-format", "%wx%h", "info:"], capture_output=True)
            # A second game on the same save folder says so and exits 1.
            status, out, err = wine(exe, "--headless", "--until", "1", "--save-dir", windows_path(save), env=env)
            self.assertEqual(status, 1, out + err)
            self.assertIn("another game", err)
            return size.stdout.decode()
        finally:
            game.kill()
            game.wait()
            wait_for_wine()
            log.close()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    WINDOWS, NATIVE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../CMakeLists.txt")) as f:
        VERSION = next(line.split("VERSION ")[1].split()[0] for line in f if line.startswith("project("))
    os.makedirs(os.path.join(WINDOWS, "wine-home"), exist_ok=True)
    # The prefix is made once (a few seconds), before the tests time anything.
    subprocess.run(["wineboot", "-i"], env=wine_env(), capture_output=True, timeout=300)
    wait_for_wine()
    runner = unittest.TextTestRunner(verbosity=2)
    names = ["WindowsTest." + name for name in sys.argv[3:]]
    loader = unittest.defaultTestLoader
    suite = loader.loadTestsFromNames(names, sys.modules[__name__]) if names else loader.loadTestsFromTestCase(WindowsTest)
    result = runner.run(suite)
    failed = len(result.failures) + len(result.errors)
    print(f"windows: {result.testsRun - failed} passed, {failed} failed")
    shutil.rmtree(Visit.native or "/nonexistent", ignore_errors=True)
    sys.exit(0 if failed == 0 else 1)
