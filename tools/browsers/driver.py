"""What the two browsers' drivers share (chromium.py, firefox.py): the page calls that need no
protocol of their own, over each driver's evaluate, console and capture."""
import time


class ProtocolError(Exception):
    pass


class Page:
    """A tab of either browser; a driver's page implements evaluate(expression), console() and
    capture(clip)."""

    def wait_for(self, expression, seconds, what):
        """Polls `expression` until it is truthy; returns its value."""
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
