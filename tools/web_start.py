"""How fast the page starts, and what it costs while hidden, in Debian's Chromium and Firefox.

    /usr/bin/python3 tools/web_start.py [BUNDLE [LOADS [SECONDS]]]   (default: build-web 7 20)

For each browser: LOADS first visits, each from a new address (a server on a new port, so
nothing of the page is cached, nor a service worker there), timing from the navigation's start
to the first frame the program puts on its canvas, and when each of the page's files had
arrived; then one return visit served by the service worker. Then the page is watched for
SECONDS while shown and for SECONDS while hidden behind another tab: the frames it put on the
canvas and the processor time the whole browser (every process it started) took meanwhile.
Docs: docs/performance.md.
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "browsers"))
import chromium  # noqa: E402
import firefox  # noqa: E402
from pages import FRAME_WATCH, serve  # noqa: E402

# Runs before the page: the time of the first frame on a canvas, from the navigation's start, and
# when the program's WebAssembly was compiled and instantiated (the program's, then the MIDI
# stand-in's).
FIRST_FRAME = FRAME_WATCH.replace("KEEP", "0") + """
window.porumina_compiled = [];
for (const name of ["instantiate", "instantiateStreaming"]) {
  const original = WebAssembly[name];
  WebAssembly[name] = function(...args) {
    const result = original.apply(this, args);
    result.then(() => window.porumina_compiled.push(performance.now()));
    return result;
  };
}
const firstPut = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function(...args) {
  firstPut.apply(this, args);
  if (this.canvas.isConnected && window.porumina_first_frame === undefined)
    window.porumina_first_frame = performance.now();
};
"""

# When each file had arrived, in ms from the navigation's start.
ARRIVALS = """(() => {
  const arrived = {document: performance.getEntriesByType("navigation")[0].responseEnd};
  for (const entry of performance.getEntriesByType("resource"))
    arrived[entry.name.replace(location.origin + "/", "")] = entry.responseEnd;
  const compiled = window.porumina_compiled.filter((t) => t !== undefined).sort((a, b) => a - b);
  arrived["program compiled"] = compiled[0];
  arrived["MIDI stand-in compiled"] = compiled[compiled.length - 1];
  arrived["first frame"] = window.porumina_first_frame;
  return arrived;
})()"""

SHOWN = ["document", "page.js", "porumina-data.js", "porumina.data", "porumina.js",
         "porumina.wasm", "libGuruGuruSMF.wasm", "program compiled", "MIDI stand-in compiled",
         "first frame"]


def processor_seconds(root):
    """User and system time of process `root` and all its descendants, in seconds."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as file:
                fields = file.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(entry), fields))
    total, todo = 0, [root]
    with open(f"/proc/{root}/stat") as file:
        total += sum(int(x) for x in file.read().rsplit(")", 1)[1].split()[11:13])
    while todo:
        for pid, fields in children.get(todo.pop(), []):
            total += int(fields[11]) + int(fields[12])
            todo.append(pid)
    return total / os.sysconf("SC_CLK_TCK")


def first_visits(driver, browser, bundle, loads):
    runs = []
    for _ in range(loads):
        server, address = serve(bundle)
        try:
            page = driver.Page(browser, before=FIRST_FRAME)
            page.goto(address + "index.html")
            page.wait_for("window.porumina_first_frame !== undefined", 30, "no first frame")
            runs.append(page.evaluate(ARRIVALS))
            page.goto("about:blank")
        finally:
            server.shutdown()
            server.server_close()
    return runs


def return_visit(driver, browser, bundle):
    server, address = serve(bundle)
    try:
        page = driver.Page(browser, before=FIRST_FRAME)
        page.goto(address + "index.html")
        page.wait_for("navigator.serviceWorker.controller !== null || "
                      "navigator.serviceWorker.ready.then(() => true)", 30, "no service worker")
        time.sleep(1)
        page.goto("about:blank")
        page.goto(address + "index.html")
        page.wait_for("window.porumina_first_frame !== undefined", 30, "no first frame")
        visit = page.evaluate(ARRIVALS)
        visit["controlled"] = page.evaluate("navigator.serviceWorker.controller !== null")
        return visit, page, server
    except BaseException:
        server.shutdown()
        raise


def watch(browser, page, seconds):
    """Frames put on the canvas and the browser's processor seconds over `seconds`."""
    frames = page.evaluate("window.porumina_frames.count")
    cpu = processor_seconds(browser.process.pid)
    time.sleep(seconds)
    return (page.evaluate("window.porumina_frames.count") - frames,
            processor_seconds(browser.process.pid) - cpu, page.evaluate("document.visibilityState"))


def hide(driver, browser, page):
    """Brings another, empty tab to the front, as a player switching tabs does."""
    if driver is chromium:
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        browser.call("Target.activateTarget", {"targetId": target})
    else:
        context = browser.call("browsingContext.create", {"type": "tab"})["context"]
        browser.call("browsingContext.activate", {"context": context})
    page.wait_for("document.visibilityState === 'hidden'", 10, "the page did not become hidden")


def main():
    bundle = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 20
    out = os.path.join(bundle, "bench")
    os.makedirs(out, exist_ok=True)
    for driver in (chromium, firefox):
        if not driver.installed():
            print(f"{driver.__name__}: not installed")
            continue
        browser = driver.Browser(os.path.join(out, f"start-{driver.__name__}.log"))
        try:
            runs = first_visits(driver, browser, bundle, loads)
            visit, page, server = return_visit(driver, browser, bundle)
            try:
                shown = watch(browser, page, seconds)
                hide(driver, browser, page)
                time.sleep(1)
                hidden = watch(browser, page, seconds)
            finally:
                server.shutdown()
                server.server_close()
        finally:
            browser.close()
        print(f"{driver.version()}: {loads} first visits, median ms from the navigation's start "
              "(min-max):")
        for name in SHOWN:
            times = [run[name] for run in runs if run.get(name) is not None]
            if times:
                print(f"  {name:<22} {statistics.median(times):7.0f}  ({min(times):.0f}-"
                      f"{max(times):.0f})")
        print(f"  return visit (service worker: {visit['controlled']}): first frame at "
              f"{visit['first frame']:.0f} ms, porumina.wasm at {visit.get('porumina.wasm', 0):.0f}"
              " ms")
        for what, (frames, cpu, state) in (("shown", shown), ("hidden", hidden)):
            print(f"  {what} ({state}) for {seconds:.0f} s: {frames} frames, the browser's "
                  f"processes {cpu:.2f} s of processor time ({cpu * 100 / seconds:.1f} % of a core)")


if __name__ == "__main__":
    main()
