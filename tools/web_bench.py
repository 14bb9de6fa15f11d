"""One run of the frame benchmark in Debian's Chromium and natively, and the size of everything
the page loads, measured by Chromium itself. tools/web-bench.sh builds both and runs this.

    web_bench.py PAGE_FOLDER NATIVE_PROGRAM SOURCE_DIR LEVEL FRAMES
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import chromium  # noqa: E402
from web_test import serve  # noqa: E402

RESULT = re.compile(r"mean ([0-9.]+) ms, median ([0-9.]+) ms")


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
        page = chromium.Page(browser)
        page.goto(address + "index.html")
        page.wait_for("document.querySelector('canvas:not([hidden])') !== null", 30,
                      "the page did not show the scene")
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
    print("What the page loads (bytes, as Chromium received them):")
    for name, size in loads:
        print(f"  {size:>9,}  {name}")
    print(f"  {sum(size for _, size in loads):>9,}  in all")


if __name__ == "__main__":
    main()
