"""The page as the tests and the measurements serve and watch it: a quiet local server for a
built page, and the script that counts and hashes the frames the page puts on its canvases."""
import functools
import html
import http.server
import os
import re
import sys
import threading

# Runs before the page's scripts: counts the frames put on the page's canvases and keeps a
# SHA-256 of the red, green and blue bytes of the first KEEP of them; counts the pointer presses
# on a canvas and those the page left to the browser, and the context menus it let open; reports
# on the console anything the page's security policy refused.
FRAME_WATCH = """
window.addEventListener("securitypolicyviolation", (event) => console.error(
  `policy violation: ${event.effectiveDirective} refused ${event.blockedURI} ` +
  `(${event.sourceFile}:${event.lineNumber})`));
window.porumina_input = {presses: 0, unprevented: 0, menus: 0};
window.addEventListener("pointerdown", (event) => {
  if (!(event.target instanceof HTMLCanvasElement)) return;
  window.porumina_input.presses += 1;
  if (!event.defaultPrevented) window.porumina_input.unprevented += 1;
});
window.addEventListener("contextmenu", (event) => {
  if (!event.defaultPrevented) window.porumina_input.menus += 1;
});
window.porumina_frames = {count: 0, keep: KEEP, digests: []};
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function(image, ...rest) {
  put.call(this, image, ...rest);
  if (!this.canvas.isConnected) return;  // the page's icon
  const watch = window.porumina_frames;
  watch.count += 1;
  if (watch.digests.length < watch.keep) {
    const rgb = new Uint8Array(image.width * image.height * 3);
    for (let i = 0, j = 0; i < image.data.length; i += 4, j += 3) {
      rgb[j] = image.data[i]; rgb[j + 1] = image.data[i + 1]; rgb[j + 2] = image.data[i + 2];
    }
    watch.digests.push(crypto.subtle.digest("SHA-256", rgb).then((d) =>
      Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, "0")).join("")));
  }
};
"""


def page_policy(folder):
    """The security policy that `folder`'s index.html carries in its meta, or None."""
    try:
        with open(os.path.join(folder, "index.html"), encoding="utf-8") as page:
            text = page.read()
    except FileNotFoundError:
        return None
    found = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)"', text)
    return html.unescape(found.group(1)) if found else None


class Quiet(http.server.SimpleHTTPRequestHandler):
    """Serves files without a log line, each under the page's own policy as a header: a meta
    reaches the document only, while the service worker takes its policy from its response."""

    def __init__(self, *args, policy=None, **kwargs):
        self.policy = policy
        super().__init__(*args, **kwargs)

    def end_headers(self):
        if self.policy:
            self.send_header("Content-Security-Policy", self.policy)
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(folder, port=0):
    """Serves `folder` on `port` (0: a free one) of 127.0.0.1, with the policy of its page;
    returns the server and its address."""
    handler = functools.partial(Quiet, directory=folder, policy=page_policy(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


if __name__ == "__main__":
    # tools/web.sh: serves a built page on a given port until stopped.
    if len(sys.argv) != 3:
        sys.exit("usage: pages.py FOLDER PORT")
    page_server, page_address = serve(sys.argv[1], int(sys.argv[2]))
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        page_server.shutdown()
