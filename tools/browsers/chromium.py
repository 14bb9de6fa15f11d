"""Debian's Chromium, headless, driven over the DevTools protocol: the same Page as firefox.py's,
and Chromium's phone emulation besides.

A Chromium of its own is driven through a pipe, with the Python standard library alone: the
protocol's messages are JSON, each ended by a NUL byte, on the two file descriptors that
--remote-debugging-pipe gives Chromium (3: to it, 4: from it). A Chromium that keeper.py started
for many cases is reached on its DevTools WebSocket, each case in a browser context of its own.
"""
import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

from driver import (ANSWER_SECONDS, CLOSE_SECONDS, Page as DriverPage, ProtocolError, Socket,
                    launch_listening)

CHROMIUM = "/usr/bin/chromium"

# Without the background-networking flags Chromium keeps trying hosts that a closed network
# refuses; as root it runs only without its sandbox.
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]


def installed():
    return os.access(CHROMIUM, os.X_OK)


def launch(log):
    """A Chromium for many cases (keeper.py), with a new empty profile, listening on a free port of
    127.0.0.1, in a process group of its own; returns it, its DevTools address and its profile."""
    profile = tempfile.mkdtemp(prefix="porumina-chromium-")
    process, endpoint = launch_listening(
        [CHROMIUM, *FLAGS, "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
         f"--user-data-dir={profile}", "about:blank"],
        log, r"DevTools listening on (ws://\S+)", "Chromium's DevTools socket", profile)
    return process, endpoint, profile


def ask_to_close(endpoint):
    """Asks the Chromium at `endpoint` to close, as its last client."""
    socket = Socket(endpoint)
    try:
        socket.send({"id": 1, "method": "Browser.close", "params": {}})
        deadline = time.monotonic() + CLOSE_SECONDS
        while socket.receive(deadline, "Browser.close").get("id") != 1:
            pass
    finally:
        socket.close()


class Pipe:
    """The protocol on the two pipes of a Chromium of our own."""

    def __init__(self, to_chromium, from_chromium):
        self.to_chromium, self.from_chromium = to_chromium, from_chromium
        self.buffer = b""

    def send(self, message):
        os.write(self.to_chromium, json.dumps(message).encode() + b"\0")

    def receive(self, deadline, what):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError(f"{what}: no answer")
            ready, _, _ = select.select([self.from_chromium], [], [], left)
            if ready:
                chunk = os.read(self.from_chromium, 1 << 20)
                if not chunk:
                    raise ProtocolError(f"{what}: Chromium closed the pipe")
                self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def close(self):
        os.close(self.to_chromium)
        os.close(self.from_chromium)


class Browser:
    """A Chromium of its own with a new empty profile, or with `endpoint`, a browser context of its
    own (its own storage, service workers and caches) in the Chromium that keeper.py keeps there;
    closed by close(). `languages` are the browser's languages, most wanted first."""

    name = "chromium"

    def __init__(self, log_path, languages=None, endpoint=None):
        self.languages = languages
        self.next_id = 0
        self.events = []  # (sessionId, method, params) not yet looked at
        self.process = None
        self.context = None
        if endpoint is not None:
            self.connection = Socket(endpoint)
            try:
                self.context = self.call("Target.createBrowserContext",
                                         {"disposeOnDetach": True})["browserContextId"]
            except BaseException:
                self.connection.close()
                raise
            return
        self.profile = tempfile.mkdtemp(prefix="porumina-chromium-")
        to_chromium_read, to_chromium = os.pipe()
        from_chromium, from_chromium_write = os.pipe()
        self.log = open(log_path, "w")

        def child_fds():
            os.dup2(to_chromium_read, 3)
            os.dup2(from_chromium_write, 4)

        self.process = subprocess.Popen(
            [CHROMIUM, *FLAGS, "--remote-debugging-pipe", f"--user-data-dir={self.profile}",
             "about:blank"],
            pass_fds=(3, 4), preexec_fn=child_fds, stdin=subprocess.DEVNULL,
            stdout=self.log, stderr=self.log)
        os.close(to_chromium_read)
        os.close(from_chromium_write)
        self.connection = Pipe(to_chromium, from_chromium)

    def close(self):
        if self.process is None:
            # The shared browser goes on; this case's context, its tabs and storage go.
            try:
                self.call("Target.disposeBrowserContext", {"browserContextId": self.context},
                          timeout=CLOSE_SECONDS)
            except ProtocolError:
                pass
            self.connection.close()
            return
        try:
            self.call("Browser.close", timeout=CLOSE_SECONDS)
        except (ProtocolError, OSError):
            pass
        try:
            self.process.wait(timeout=CLOSE_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.connection.close()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, params=None, session=None, timeout=ANSWER_SECONDS):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session is not None:
            message["sessionId"] = session
        self.connection.send(message)
        deadline = time.monotonic() + timeout
        what = f"{method}: Chromium, within {timeout} s"
        while True:
            answer = self.connection.receive(deadline, what)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            if "method" in answer:
                self.events.append((answer.get("sessionId"), answer["method"], answer["params"]))


class Page(DriverPage):
    """One tab: a viewport of width x height CSS pixels at a device pixel ratio, and a script that
    runs before the page's own. A phone's is a mobile viewport that takes touches."""

    def __init__(self, browser, width=1024, height=768, ratio=1, before=None, phone=False):
        self.browser = browser
        self.phone = phone
        target = {"url": "about:blank"}
        if browser.context is not None:
            target["browserContextId"] = browser.context
        target = browser.call("Target.createTarget", target)["targetId"]
        self.session = browser.call("Target.attachToTarget",
                                    {"targetId": target, "flatten": True})["sessionId"]
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.set_viewport(width, height, ratio)
        if phone:
            self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        if browser.languages is not None:
            agent = self.evaluate("navigator.userAgent")
            self.call("Emulation.setUserAgentOverride",
                      {"userAgent": agent, "acceptLanguage": ",".join(browser.languages)})
        if before is not None:
            self.call("Page.addScriptToEvaluateOnNewDocument", {"source": before})

    def set_viewport(self, width, height, ratio=1):
        """The viewport's size in CSS pixels and its device pixel ratio; a phone's turns with it."""
        metrics = {"width": width, "height": height, "deviceScaleFactor": ratio,
                   "mobile": self.phone}
        if self.phone:
            metrics["screenOrientation"] = (
                {"type": "portraitPrimary", "angle": 0} if height >= width
                else {"type": "landscapePrimary", "angle": 90})
        self.call("Emulation.setDeviceMetricsOverride", metrics)

    def call(self, method, params=None, timeout=ANSWER_SECONDS):
        return self.browser.call(method, params, self.session, timeout)

    def goto(self, url):
        self.call("Page.navigate", {"url": url})

    def reload(self):
        self.call("Page.reload")

    def evaluate(self, expression, timeout=ANSWER_SECONDS):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def console(self):
        """What the page wrote to its console and the errors it threw, as text."""
        lines = []
        for session, method, params in self.browser.events:
            if session != self.session:
                continue
            if method == "Runtime.consoleAPICalled":
                lines.append(params["type"] + ": " +
                             " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"]))
            elif method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                lines.append("exception: " +
                             details.get("exception", {}).get("description", details.get("text", "")))
        return "\n".join(lines)

    def capture(self, clip):
        params = {"format": "png"}
        if clip is not None:
            x, y, width, height = clip
            params["clip"] = {"x": x, "y": y, "width": width, "height": height, "scale": 1}
        return base64.b64decode(self.call("Page.captureScreenshot", params)["data"])

    def press(self, x, y, button="left"):
        """A mouse button going down and up at CSS point (x, y) of the viewport."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                                   "clickCount": 1})

    def escape(self):
        """The Escape key going down and up."""
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": "Escape", "code": "Escape",
                                                 "windowsVirtualKeyCode": 27})

    def touch(self, x, y):
        """A finger touching the screen at CSS point (x, y) and lifting."""
        self.long_touch(x, y, 0)

    def long_touch(self, x, y, seconds):
        """A finger held on the screen at CSS point (x, y) for `seconds`."""
        self.call("Input.dispatchTouchEvent", {"type": "touchStart",
                                               "touchPoints": [{"x": x, "y": y}]})
        if seconds > 0:
            time.sleep(seconds)
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def version():
    """Chromium's own version line, e.g. "Chromium 156.0.8078.149 built on Debian ..."."""
    return subprocess.run([CHROMIUM, "--version"], stdout=subprocess.PIPE, text=True,
                          check=False).stdout.strip()
