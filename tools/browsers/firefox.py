"""Debian's Firefox ESR, headless, driven over WebDriver BiDi: the same Page as chromium.py's.

Firefox speaks BiDi itself on a WebSocket (--remote-debugging-port), so no geckodriver, which
Debian does not package. The socket is Debian's python3-websocket; the protocol is JSON commands
answered by id, and events, on that one socket.
"""
import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import websocket

from driver import Page as DriverPage, ProtocolError

FIREFOX = "/usr/bin/firefox-esr"

# A fresh profile asks nothing, updates nothing and reaches no host: the network here is closed.
# The remote agent sets its own testing preferences on top of these when it starts.
PREFERENCES = {
    "app.update.disabledForTesting": True,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.update.enabled": False,
    "extensions.update.enabled": False,
}

LISTENING = re.compile(r"WebDriver BiDi listening on (ws://[^\s]+)")


def installed():
    return os.access(FIREFOX, os.X_OK)


class Browser:
    """A Firefox of its own, with a new empty profile, closed by close(). `languages` are the
    browser's languages, most wanted first."""

    name = "firefox"

    def __init__(self, log_path, languages=None):
        self.profile = tempfile.mkdtemp(prefix="porumina-firefox-")
        preferences = dict(PREFERENCES)
        if languages is not None:
            preferences["intl.accept_languages"] = ",".join(languages)
        with open(os.path.join(self.profile, "user.js"), "w") as file:
            for name, value in preferences.items():
                file.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        self.socket = None
        self.next_id = 0
        self.events = []  # (method, params) not yet looked at
        try:
            self.socket = websocket.create_connection(self._address() + "/session",
                                                      suppress_origin=True, timeout=30)
            self.call("session.new", {"capabilities": {}})
            self.call("session.subscribe", {"events": ["log.entryAdded"]})
        except BaseException:
            self.close()
            raise

    def _address(self):
        """The BiDi address Firefox prints to its log once it listens."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            with open(self.log_path) as file:
                found = LISTENING.search(file.read())
            if found:
                return found.group(1)
            if self.process.poll() is not None:
                raise ProtocolError(f"Firefox exited with status {self.process.returncode}")
            time.sleep(0.05)
        raise ProtocolError("Firefox did not open its WebDriver BiDi socket in time")

    def close(self):
        if self.socket is not None:
            try:
                self.call("browser.close", timeout=10)
            except (ProtocolError, OSError, websocket.WebSocketException):
                pass
            self.socket.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, params=None, timeout=30):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method,
                                     "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError(f"{method}: Firefox did not answer in time")
            self.socket.settimeout(left)
            try:
                answer = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                continue
            if answer.get("type") == "event":
                self.events.append((answer["method"], answer["params"]))
            elif answer.get("id") == self.next_id:
                if answer.get("type") == "error":
                    raise ProtocolError(f"{method}: {answer['error']}: {answer.get('message')}")
                return answer.get("result", {})


def value_of(remote):
    """A BiDi remote value as the Python value it serialises."""
    kind = remote["type"]
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        number = remote["value"]
        return number if isinstance(number, (int, float)) else float(number)
    if kind in ("string", "boolean"):
        return remote["value"]
    if kind == "array":
        return [value_of(item) for item in remote.get("value", [])]
    if kind == "object":
        return {key: value_of(item) for key, item in remote.get("value", [])}
    raise ProtocolError(f"a {kind} is not a value the tests read")


class Page(DriverPage):
    """One tab: a viewport of width x height CSS pixels at a device pixel ratio, and a script
    that runs before the page's own."""

    def __init__(self, browser, width=1024, height=768, ratio=1, before=None):
        self.browser = browser
        self.context = browser.call("browsingContext.create", {"type": "tab"})["context"]
        self.set_viewport(width, height, ratio)
        if before is not None:
            browser.call("script.addPreloadScript",
                         {"functionDeclaration": f"() => {{ {before} }}",
                          "contexts": [self.context]})

    def set_viewport(self, width, height, ratio=1):
        self.browser.call("browsingContext.setViewport",
                          {"context": self.context,
                           "viewport": {"width": width, "height": height},
                           "devicePixelRatio": ratio})

    def goto(self, url):
        self.browser.call("browsingContext.navigate",
                          {"context": self.context, "url": url, "wait": "none"})

    def reload(self):
        self.browser.call("browsingContext.reload", {"context": self.context, "wait": "none"})

    def evaluate(self, expression, timeout=30):
        result = self.browser.call("script.evaluate",
                                   {"expression": expression, "awaitPromise": True,
                                    "target": {"context": self.context},
                                    "resultOwnership": "none"}, timeout)
        if result.get("type") == "exception":
            details = result["exceptionDetails"]
            raise ProtocolError(f"{expression}: {details.get('text')}")
        return value_of(result["result"])

    def console(self):
        """What the page wrote to its console and the errors it threw, as text."""
        lines = []
        for method, params in self.browser.events:
            if method != "log.entryAdded" or params.get("source", {}).get("context") != self.context:
                continue
            if params.get("type") == "javascript":
                lines.append("exception: " + str(params.get("text")))
            else:
                lines.append(f"{params.get('method', params.get('level'))}: {params.get('text')}")
        return "\n".join(lines)

    def capture(self, clip):
        params = {"context": self.context}
        if clip is not None:
            x, y, width, height = clip
            params["clip"] = {"type": "box", "x": x, "y": y, "width": width, "height": height}
        return base64.b64decode(self.browser.call("browsingContext.captureScreenshot",
                                                  params)["data"])

    def _pointer(self, kind, x, y, button=0):
        self.browser.call("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": kind, "parameters": {"pointerType": kind},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                        {"type": "pointerDown", "button": button},
                        {"type": "pointerUp", "button": button}]}]})

    def press(self, x, y, button="left"):
        """A mouse button going down and up at CSS point (x, y) of the viewport."""
        self._pointer("mouse", x, y, {"left": 0, "middle": 1, "right": 2}[button])

    def touch(self, x, y):
        """A finger touching the screen at CSS point (x, y) and lifting."""
        self._pointer("touch", x, y)

    def escape(self):
        """The Escape key going down and up."""
        self.browser.call("input.performActions", {"context": self.context, "actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": "\ue00c"},
                        {"type": "keyUp", "value": "\ue00c"}]}]})


def version():
    """Firefox's own version line, e.g. "Mozilla Firefox 153.9.0esr"."""
    return subprocess.run([FIREFOX, "--version"], stdout=subprocess.PIPE, text=True,
                          check=False).stdout.strip()
