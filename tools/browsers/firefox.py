"""Debian's Firefox ESR, headless, driven over WebDriver BiDi: the same Page as chromium.py's.

Firefox speaks BiDi itself on a WebSocket (--remote-debugging-port), so no geckodriver, which
Debian does not package. The socket is Debian's python3-websocket; the protocol is JSON commands
answered by id, and events, on that one socket. Each case is a BiDi session in a user context of
its own, in a Firefox of its own or in the one keeper.py keeps for many cases.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

from driver import (ANSWER_SECONDS, CLOSE_SECONDS, Page as DriverPage, ProtocolError, Socket,
                    launch_listening)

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


def installed():
    return os.access(FIREFOX, os.X_OK)


def launch(log):
    """A Firefox with a new profile, listening for BiDi on a free port of 127.0.0.1, in a process
    group of its own; returns it, its BiDi address and its profile."""
    profile = tempfile.mkdtemp(prefix="porumina-firefox-")
    with open(os.path.join(profile, "user.js"), "w") as file:
        for name, value in PREFERENCES.items():
            file.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
    process, endpoint = launch_listening(
        [FIREFOX, "--headless", "--no-remote", "--profile", profile,
         "--remote-debugging-port=0", "about:blank"],
        log, r"WebDriver BiDi listening on (ws://[^\s]+)", "Firefox's WebDriver BiDi socket",
        profile)
    return process, endpoint, profile


def ask_to_close(endpoint):
    """Asks the Firefox at `endpoint` to close, in a session of its own."""
    browser = Browser(None, endpoint=endpoint, context=False)
    try:
        browser.call("browser.close", timeout=CLOSE_SECONDS)
    finally:
        browser.socket.close()


class Browser:
    """A BiDi session with a user context of its own (its own storage, service workers and
    caches), in a Firefox of its own with a new profile, or with `endpoint` in the Firefox that
    keeper.py keeps there; closed by close(). `languages` are the browser's languages, most wanted
    first: Firefox's locale override for the context takes the first."""

    name = "firefox"

    def __init__(self, log_path, languages=None, endpoint=None, context=True):
        self.process = None
        self.socket = None
        self.user_context = None
        self.next_id = 0
        self.events = []  # (method, params) not yet looked at
        if endpoint is None:
            self.log = open(log_path, "w")
            self.process, endpoint, self.profile = launch(self.log)
        try:
            self.socket = Socket(endpoint + "/session")
            self.call("session.new", {"capabilities": {}})
            if not context:
                return
            self.call("session.subscribe", {"events": ["log.entryAdded"]})
            self.user_context = self.call("browser.createUserContext")["userContext"]
            if languages is not None:
                self.call("emulation.setLocaleOverride",
                          {"locale": languages[0], "userContexts": [self.user_context]})
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.socket is not None:
            # A Firefox of its own closes; in the shared one this case's context and session end.
            ending = ([("browser.close", {})] if self.process is not None else
                      [("browser.removeUserContext", {"userContext": self.user_context})] *
                      (self.user_context is not None) + [("session.end", {})])
            for method, params in ending:
                try:
                    self.call(method, params, timeout=CLOSE_SECONDS)
                except (ProtocolError, OSError):
                    pass
            self.socket.close()
        if self.process is not None:
            try:
                self.process.wait(timeout=CLOSE_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, params=None, timeout=ANSWER_SECONDS):
        self.next_id += 1
        self.socket.send({"id": self.next_id, "method": method, "params": params or {}})
        deadline = time.monotonic() + timeout
        what = f"{method}: Firefox, within {timeout} s"
        while True:
            answer = self.socket.receive(deadline, what)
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
        self.context = browser.call("browsingContext.create",
                                    {"type": "tab", "userContext": browser.user_context})["context"]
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

    def evaluate(self, expression, timeout=ANSWER_SECONDS):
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
