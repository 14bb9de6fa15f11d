"""What the two browsers' drivers share (chromium.py, firefox.py): the page calls that need no
protocol of their own, over each driver's evaluate, console and capture; the WebSocket both speak
to a browser that another process started (keeper.py); and the wait for a line in a log."""
import json
import re
import shutil
import subprocess
import time


class ProtocolError(Exception):
    pass


# A browser's answer, or its start, may take long on a busy machine; these only stop a hang.
ANSWER_SECONDS = 60
START_SECONDS = 90
CLOSE_SECONDS = 30


def wait_for_line(log_path, pattern, process, what, seconds=START_SECONDS):
    """The first match of `pattern` in the log `process` writes, once written."""
    deadline = time.monotonic() + seconds
    while True:
        with open(log_path, errors="replace") as file:
            found = re.search(pattern, file.read())
        if found:
            return found
        if process.poll() is not None:
            raise ProtocolError(f"{what}: the browser exited with status {process.returncode} "
                                f"first (its log: {log_path})")
        if time.monotonic() > deadline:
            raise ProtocolError(f"{what}: not within {seconds} s (its log: {log_path})")
        time.sleep(0.05)


def launch_listening(command, log, pattern, what, profile):
    """Starts the browser `command` in a process group of its own, writing to the open file
    `log`, and waits for the line matching `pattern` whose group 1 is its protocol's address;
    returns the process and that address. On any failure the browser is ended and its profile
    folder removed."""
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                               start_new_session=True)
    try:
        return process, wait_for_line(log.name, pattern, process, what).group(1)
    except BaseException:
        process.kill()
        process.wait()
        shutil.rmtree(profile, ignore_errors=True)
        raise


class Socket:
    """One WebSocket connection to a browser's protocol: JSON messages, sent and received whole.
    Debian's python3-websocket, which /usr/bin/python3 sees."""

    def __init__(self, address):
        import websocket
        self.websocket = websocket
        # The browsers refuse a connection that names an origin they were not told to allow.
        self.socket = websocket.create_connection(address, suppress_origin=True,
                                                  timeout=ANSWER_SECONDS)

    def send(self, message):
        self.socket.send(json.dumps(message))

    def receive(self, deadline, what):
        """The next message, or ProtocolError naming `what` once `deadline` has passed."""
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError(f"{what}: no answer")
            self.socket.settimeout(left)
            try:
                return json.loads(self.socket.recv())
            except self.websocket.WebSocketTimeoutException:
                continue
            except self.websocket.WebSocketException as error:
                raise ProtocolError(f"{what}: the connection broke: {error}") from error

    def close(self):
        self.socket.close()


class Page:
    """A tab of either browser; a driver's page implements evaluate(expression), console() and
    capture(clip)."""

    def wait_for(self, expression, seconds, what):
        """Polls `expression` until it is truthy; returns its value. `seconds` only stops a hang."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                value = self.evaluate(expression)
            except ProtocolError:
                value = None  # the document may not be there yet
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"{what}: not within {seconds} s\n" + self.console())
            time.sleep(0.05)

    def screenshot(self, path=None, clip=None):
        """The viewport, or the CSS box `clip` = (x, y, width, height), as PNG bytes in device
        pixels; written to `path` when one is given."""
        data = self.capture(clip)
        if path is not None:
            with open(path, "wb") as file:
                file.write(data)
        return data
