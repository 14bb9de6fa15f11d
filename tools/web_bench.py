"""One run of the frame benchmark in Debian's Chromium and natively, and the size of everything
the page loads, measured by Chromium itself. tools/web-bench.sh builds both and runs this.

    web_bench.py PAGE_FOLDER NATIVE_PROGRAM SOURCE_DIR LEVEL FRAMES
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "browsers"))
import chromium  # noqa: E402
from pages import FRAME_WATCH, serve  # noqa: E402

# How long the page is watched while the toy plays untouched.
IDLE_SECONDS = 10

RESULT = re.compile(r"mean ([0-9.]+) ms, median ([0-9.]+) ms")


def busy_seconds(page):
    metrics = page.call("Performance.getMetrics")["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration")


def main():
    folder, native, source_dir, level, frames = sys.argv[1:6]
    native_text = subprocess.run([native, level, frames], cwd=source_dir, check=True,
                                 stdout=subprocess.PIPE, text=True).stdout.strip()
    server, address = serve(folder)
    browser = chromium.Browser(os.path.join(folder, "bench", "chromium.log"))
    try:
        page = chromium.Page(browser)
        page.goto(address + f"bench/frame-time.html?args={level}+{frames}")
        web_text = page.wait_for("(t => t.includes('frame time') && t)"
                                 "(document.getElementById('out').textContent)", 300,
                                 "the benchmark did not finish").strip()
        page = chromium.Page(browser, before=FRAME_WATCH.replace("KEEP", "0"))
        page.call("Performance.enable")
        page.goto(address + "index.html")
        page.wait_for("document.querySelector('canvas:not([hidden])') !== null", 30,
                      "the page did not show the scene")
        time.sleep(1)
        # The time the page's main thread spent on tasks (the program's, the browser's painting)
        # while the toy played untouched, and the frames it showed meanwhile.
        busy = [busy_seconds(page), page.evaluate("window.porumina_frames.count")]
        time.sleep(IDLE_SECONDS)
        busy = [busy_seconds(page) - busy[0],
                page.evaluate("window.porumina_frames.count") - busy[1]]
        loads = page.evaluate("""[performance.getEntriesByType("navigation")[0],
            ...performance.getEntriesByType("resource")].map((e) =>
            [e.name.replace(location.origin + "/", ""), e.decodedBodySize])""")
    finally:
        browser.close()
        server.shutdown()
    print(f"Chromium ({chromium.version()}): {web_text}")
    print(f"native: {native_text}")
    web_mean = float(RESULT.search(web_text).group(1))
    native_mean = float(RESULT.search(native_text).group(1))
    print(f"Chromium / native (means): {web_mean / native_mean:.2f}")
    print(f"The page at rest: {busy[1]} frames in {IDLE_SECONDS} s; its main thread busy "
          f"{busy[0] * 1000 / IDLE_SECONDS:.1f} ms a second ({busy[0] * 100 / IDLE_SECONDS:.2f} %)")
    print("What the page loads (bytes, as Chromium received them):")
    for name, size in loads:
        print(f"  {size:>9,}  {name}")
    print(f"  {sum(size for _, size in loads):>9,}  in all")


if __name__ == "__main__":
    main()
