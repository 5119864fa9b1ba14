"""Headless Chromium driven over the DevTools protocol, and a small web server, for the web
build's tests. Everything runs on 127.0.0.1; Chromium gets a private profile folder and none of
its background network traffic."""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.parse
import urllib.request

import websocket  # Debian's python3-websocket


def find_chromium():
    for name in (os.environ.get("GP_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise RuntimeError("no chromium found (install Debian's chromium, or set GP_CHROMIUM)")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the folder; notes every body it sends (the file, its status and bytes) in the
    server's sent list, and plays the faults asked for (server.faults)."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def log_message(self, *args):
        pass

    def send_response(self, code, message=None):
        self.status = code
        super().send_response(code, message)

    def copyfile(self, source, outputfile):
        name = urllib.parse.urlsplit(self.path).path.lstrip("/") or "index.html"
        faults = self.server.faults.get(name)
        fault = faults.pop(0) if faults else None
        data = source.read()
        if fault == "cut":
            data = data[:len(data) // 2]  # the connection breaks off half way
        elif fault == "damage":
            # Past the first 64 KB, where a pack's index ends: its pictures or sounds are hit.
            data = bytes(b ^ 0x5A if i % 4096 == 100 and i > 65536 else b for i, b in enumerate(data))
        self.server.sent.append((name, getattr(self, "status", 200), len(data), self.path, self.headers.get("Sec-Fetch-Dest"), self.headers.get("Service-Worker", "")))
        outputfile.write(data)
        if fault == "cut":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)

    def end_headers(self):
        # The browser keeps what it fetched but asks again before using it (as a static server
        # without cache settings lets it): every test sees what the server has now.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


class Server:
    """Serves a folder on 127.0.0.1 at a free port until stop()."""

    def __init__(self, root):
        handler = functools.partial(QuietHandler, directory=root)
        socketserver.ThreadingTCPServer.allow_reuse_address = True
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        # (file, status, bytes) of every body sent, in order; and the faults to play: a file's
        # name to a list of "cut" (half the body, then the connection breaks) or "damage" (some
        # bytes changed), one for each of its next requests.
        self.httpd.sent = self.sent = []
        self.httpd.faults = self.faults = {}
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with one page, driven over its DevTools socket."""

    def __init__(self, width=1136, height=640):
        self.profile = tempfile.mkdtemp(prefix="gp-chromium-")
        args = [find_chromium(), "--headless=new", "--remote-debugging-port=0",
                f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--mute-audio",
                # A link the game opens goes nowhere: every name but this machine's is unknown.
                "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                "--autoplay-policy=document-user-activation-required", "--disable-gpu", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium refuses to start as root otherwise
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10))
        page = next(p for p in pages if p["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=300,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.events = []  # every other event the browser sent: {"method", "params"}
        self.send("Runtime.enable")
        self.send("Page.enable")

    def send(self, method, params=None, timeout=300, wait=True):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params or {}}))
        if not wait:
            return None
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                msg = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise TimeoutError(f"{method}: no answer in {timeout} s") from None
            if msg.get("id") == mine:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            if msg.get("method") == "Runtime.consoleAPICalled":
                parts = [a.get("value", a.get("description", "")) for a in msg["params"]["args"]]
                self.console.append(" ".join(str(p) for p in parts))
            elif "method" in msg:
                self.events.append(msg)
            if time.time() > deadline:
                raise TimeoutError(method)

    def evaluate(self, expression, timeout=300):
        """The value of a JavaScript expression (a promise is awaited)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True, "timeout": timeout * 1000},
                           timeout=timeout + 5)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=60):
        """Waits until expression is truthy in the page; returns its value."""
        deadline = time.time() + timeout
        while True:
            try:
                value = self.evaluate(expression, timeout=10)
            except (RuntimeError, TimeoutError):
                value = None  # the page is between documents, or busy
            if value:
                return value
            if time.time() > deadline:
                raise TimeoutError(f"waited {timeout} s for {expression}")
            time.sleep(0.1)

    def open(self, url, before_load=None):
        """Loads url; before_load is JavaScript run in the page before any of its own."""
        if before_load:
            self.send("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def file(self, path):
        """A file of the page's file system, as bytes."""
        b64 = self.evaluate(f"""(() => {{
            const data = Module.FS.readFile({json.dumps(path)});
            let s = ''; for (let i = 0; i < data.length; i += 0x8000)
              s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            return btoa(s); }})()""")
        return base64.b64decode(b64)

    def viewport(self, width, height, ratio=1):
        """The page's size in CSS pixels and its device pixel ratio."""
        self.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                         "deviceScaleFactor": ratio, "mobile": False})

    def device(self, width, height, ratio=1, touch=True):
        """A phone or tablet: its screen and page of width x height CSS pixels at a device pixel
        ratio, with touch events (a coarse pointer) when touch is on."""
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch,
            "screenWidth": width, "screenHeight": height,
            "screenOrientation": {"type": "landscapePrimary" if width >= height else "portraitPrimary",
                                  "angle": 90 if width >= height else 0}})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5})
        self.send("Emulation.setEmitTouchEventsForMouse", {"enabled": False})

    def tap(self, x, y, finger=1, hold=0.05, wait=True):
        """One finger down at (x, y) and up again (CSS pixels). Without wait, the lift is not
        waited for: headless Chromium answers it only once a tab it opens has gone."""
        point = [{"x": x, "y": y, "id": finger}]
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        time.sleep(hold)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []}, wait=wait)

    def touch(self, points):
        """One finger each at (id, x, y) going down, then all going up."""
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [
            {"x": x, "y": y, "id": i} for i, x, y in points]})
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self, x, y, width, height):
        """A PNG of part of the page (CSS pixels)."""
        shot = self.send("Page.captureScreenshot", {"format": "png", "clip": {
            "x": x, "y": y, "width": width, "height": height, "scale": 1}})
        return base64.b64decode(shot["data"])

    def key(self, key, code):
        """A key pressed and let go (key and code as KeyboardEvent names them)."""
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "windowsVirtualKeyCode": {"Escape": 27}.get(key, 0)})

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                self.proc.terminate()
                try:
                    self.proc.wait(10)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
