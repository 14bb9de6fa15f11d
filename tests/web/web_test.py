"""The page in Debian's Chromium and Firefox, as a player meets it.

    web_test.py [--shared FILE] BROWSER CASE BUNDLE OUTPUT [NATIVE_FRAMES SOURCE_DIR]

BROWSER: chromium | firefox. CASE: play | nosprite | nomidi | japanese | ratio2 | seed | offline, and in Chromium's phone
emulation phone | rotation. BUNDLE is
the built page's folder (build-web); OUTPUT receives the screenshots, the page's console and the
log of a browser of the case's own. The
seed case also runs NATIVE_FRAMES, the native build's frames of the same seed, from SOURCE_DIR,
where the sprite is. Every case runs in either browser through the same Page calls
(chromium.py, firefox.py in tools/browsers/), in a context of its own (its own storage, service
workers and caches): in the browser that tools/browsers/keeper.py keeps at FILE (ctest's fixture),
or in a browser of its own without --shared. A failing case leaves the page as it was
(failure.png) and its console (console.txt) in OUTPUT.
Exit status 0: passed; 77: the browser is not installed; anything else: failed.
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "..", "tools", "browsers")]
import chromium  # noqa: E402
from pages import FRAME_WATCH, serve  # noqa: E402
from pngread import read_png  # noqa: E402

END_MESSAGE = "せかいはふぃわくのかみにおおわれた"
TITLE = "ポルミナ"

# Every wait ends on what it waits for; this only stops a hang, on however busy a machine.
WAIT = 60

# The black pixels of the visible canvas as it is now.
BLACK = """(() => {
  const canvas = document.querySelector("canvas:not([hidden])");
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let black = 0;
  for (let i = 0; i < data.length; i += 4)
    if (data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0) black += 1;
  return black;
})()"""

CANVAS_BOX = """(() => {
  const canvas = document.querySelector("canvas:not([hidden])");
  if (canvas === null) return null;
  const box = canvas.getBoundingClientRect();
  return {left: box.left, top: box.top, width: box.width, height: box.height,
          pixelsWide: canvas.width, pixelsHigh: canvas.height,
          viewWidth: document.documentElement.clientWidth,
          viewHeight: document.documentElement.clientHeight};
})()"""

BOX_STATE = """(() => ({open: document.getElementById("box").open,
  caption: document.getElementById("box-caption").textContent,
  text: document.getElementById("box-text").textContent,
  stopIcon: document.getElementById("box-icon").checkVisibility(),
  canvases: Array.from(document.querySelectorAll("canvas")).filter((c) => c.checkVisibility())
    .length}))()"""

ENDED = """(() => ({status: document.body.dataset.exitStatus,
  shown: document.getElementById("ended").checkVisibility(),
  text: document.getElementById("ended-text").textContent,
  again: document.getElementById("again").textContent,
  canvases: document.querySelectorAll("canvas").length}))()"""


# Resolves once the browser has drawn the page 30 times and half a second has passed: the page has
# had as many turns to put a frame, however slowly the machine lets the browser run.
AFTER_ANIMATION_FRAMES = """Promise.all([new Promise((resolve) => {
  let left = 30;
  const next = () => (--left > 0 ? requestAnimationFrame(next) : resolve(true));
  requestAnimationFrame(next);
}), new Promise((resolve) => setTimeout(resolve, 500))]).then(() => true)"""


def check(condition, what, page=None):
    if not condition:
        raise AssertionError(what + ("\n" + page.console() if page is not None else ""))


def check_quiet_console(page):
    """Nothing went wrong on the way: no error on the page's console, no exception escaped."""
    errors = [line for line in page.console().splitlines()
              if line.startswith(("error:", "exception:"))]
    check(not errors, "the page reported errors:\n" + "\n".join(errors))


def check_no_violations(page):
    """The page's security policy refused nothing."""
    refused = [line for line in page.console().splitlines() if "policy violation:" in line]
    check(not refused, "the page's security policy refused:\n" + "\n".join(refused))


def frames(page):
    return page.evaluate("window.porumina_frames.count")


def wait_for_scene(page, count=3):
    page.wait_for(f"window.porumina_frames.count >= {count} && "
                  "document.querySelector('canvas:not([hidden])') !== null", WAIT,
                  "the scene did not appear")


def mean_black(page, samples=6):
    total = 0
    for _ in range(samples):
        total += page.evaluate(BLACK)
        time.sleep(0.12)
    return total / samples


def close_box(page):
    """Presses the box's OK button with the mouse, as a player does."""
    box = page.evaluate("""(() => { const b = document.getElementById("box-ok")
                                     .getBoundingClientRect();
                                    return {x: b.left + b.width / 2, y: b.top + b.height / 2}; })()""")
    page.press(box["x"], box["y"])


def wait_ended(page, status):
    ended = page.wait_for(f"document.body.dataset.exitStatus === '{status}' && ({ENDED})", WAIT,
                          f"the page did not end with status {status}")
    check(ended["shown"] and ended["canvases"] == 0, f"the end is not shown alone: {ended}")
    return ended


def click_to_end(page, box, tap=False):
    """Presses the scene fast until the end box opens; returns how many presses it took."""
    deadline = time.monotonic() + 90
    presses = 0
    while not page.evaluate("document.getElementById('box').open"):
        check(time.monotonic() < deadline, "90 s of rapid pressing never reached the end", page)
        if tap:
            page.touch(box["left"] + 5, box["top"] + 5)
        else:
            page.press(box["left"] + 5, box["top"] + 5)
        presses += 1
    check(page.evaluate(BOX_STATE)["text"] == END_MESSAGE, "the end box is not the end's")
    return presses


def case_play(page, address, output):
    page.goto(address + "index.html")
    wait_for_scene(page)
    # 1024 x 768 CSS pixels at ratio 1 have room for the scene twice over, not three times.
    box = check_scene(page, 2, 1, os.path.join(output, "scene.png"))
    check(page.evaluate("document.title") == TITLE, "the page is not titled " + TITLE)
    loaded = page.evaluate("performance.getEntriesByType('resource').map((e) => e.name)")
    check(any(name.endswith("/libGuruGuruSMF.wasm") for name in loaded),
          f"the page did not load the MIDI stand-in: {loaded}")
    page.screenshot(os.path.join(output, "1-start.png"))

    before = mean_black(page)
    # Every button, and a touch, is a click; press at the scene's corners and middle.
    points = [(box["left"] + 1, box["top"] + 1), (box["left"] + 200, box["top"] + 128),
              (box["left"] + 398, box["top"] + 254)]
    for i in range(60):
        x, y = points[i % 3]
        if i % 4 == 3:
            page.touch(x, y)
        else:
            page.press(x, y, ("left", "middle", "right")[i % 4])
        time.sleep(0.02)
    after = mean_black(page)
    page.screenshot(os.path.join(output, "2-clicked.png"))
    print(f"black pixels: {before:.0f} before 60 clicks, {after:.0f} after")
    check(after > 3 * before, f"clicks did not blacken the scene: {before:.0f} -> {after:.0f}", page)

    print(f"the end box after {click_to_end(page, box)} more clicks")
    state = page.evaluate(BOX_STATE)
    check(state["text"] == END_MESSAGE and state["caption"] == TITLE and not state["stopIcon"],
          f"the end box says something else: {state}")
    held = frames(page)
    page.evaluate(AFTER_ANIMATION_FRAMES)
    check(frames(page) == held, "frames went on while the end box was open")
    page.screenshot(os.path.join(output, "3-end.png"))
    close_box(page)
    ended = wait_ended(page, "0")
    check(ended["text"] == "The toy has ended." and ended["again"] == "Start again",
          f"the ended line is not the English one: {ended}")
    page.screenshot(os.path.join(output, "4-ended.png"))
    check_quiet_console(page)


def missing_sprite(page, address, output, ended_text, opens, close=close_box):
    page.goto(address + "tests/nosprite/index.html")
    page.wait_for("document.getElementById('box').open", WAIT, "no error box")
    state = page.evaluate(BOX_STATE)
    check(opens in state["text"] and "dat/fiwa.bmp" in state["text"],
          f"the error box does not name the missing sprite: {state}")
    check(state["caption"] == TITLE and state["stopIcon"] and state["canvases"] == 0,
          f"the error box is not the stop box alone: {state}")
    page.screenshot(os.path.join(output, "1-error.png"))
    close(page)
    ended = wait_ended(page, "1")
    check(ended["text"] == ended_text, f"the ended line is not {ended_text!r}: {ended}")
    page.screenshot(os.path.join(output, "2-ended.png"))


def case_nomidi(page, address, output):
    """The page without the MIDI stand-in: it cannot start, and says so."""
    page.goto(address + "index.html")
    page.wait_for("document.getElementById('box').open", WAIT, "no error box")
    state = page.evaluate(BOX_STATE)
    check(state["caption"] == TITLE and state["stopIcon"] and state["canvases"] == 0,
          f"the error box is not the stop box alone: {state}")
    page.screenshot(os.path.join(output, "1-error.png"))
    close_box(page)
    wait_ended(page, "1")


def case_nosprite(page, address, output):
    missing_sprite(page, address, output, "The toy has ended.", "cannot open the file")
    # "Start again" starts the page afresh: the same box comes back, and no status yet.
    link = page.evaluate("""(() => { const b = document.getElementById("again")
                                      .getBoundingClientRect();
                                     return {x: b.left + b.width / 2, y: b.top + b.height / 2}; })()""")
    page.press(link["x"], link["y"])
    page.wait_for("document.getElementById('box').open && "
                  "document.body.dataset.exitStatus === undefined", WAIT,
                  "Start again did not start the page afresh")


def case_japanese(page, address, output):
    # Escape closes the box as OK does.
    missing_sprite(page, address, output, "ポルミナは終了しました。", "を開けません",
                   lambda p: p.escape())


def check_scene(page, factor, ratio, shot):
    """The scene is whole, centred and sharp at `factor` device pixels a scene pixel: the canvas
    is 400 x 256 times that, shown one canvas pixel to a device pixel at `ratio`, and a
    screenshot of it is made of factor x factor blocks of one colour each. Returns its box."""
    box = page.evaluate(CANVAS_BOX)
    wide, high = 400 * factor, 256 * factor
    check((box["pixelsWide"], box["pixelsHigh"]) == (wide, high) and
          abs(box["width"] - wide / ratio) < 0.02 and abs(box["height"] - high / ratio) < 0.02,
          f"at ratio {ratio} the canvas is not {wide} x {high} pixels on "
          f"{wide / ratio:.2f} x {high / ratio:.2f} CSS pixels: {box}", page)
    for start, size, view in ((box["left"], box["width"], box["viewWidth"]),
                              (box["top"], box["height"], box["viewHeight"])):
        check(abs(start + size / 2 - view / 2) <= 1, f"the scene is not centred: {box}")
    png = page.screenshot(shot, clip=(box["left"], box["top"], box["width"], box["height"]))
    width, height, rows = read_png(png)
    check((width, height) == (wide, high), f"the screenshot of the scene is {width} x {height}")
    black = 0
    for y in range(0, height, factor):
        for x in range(0, width * 3, factor * 3):
            colour = rows[y][x:x + 3]
            check(all(rows[y + dy][x:x + factor * 3] == colour * factor for dy in range(factor)),
                  f"the {factor} x {factor} block at device pixel ({x // 3}, {y}) is not of one "
                  "colour")
            black += colour == b"\0\0\0"
    print(f"{width // factor * height // factor} blocks of {factor} x {factor} device pixels, "
          f"{black} of them black")
    check(black > 800, "the enlarged scene has no tendrils")
    return box


def case_ratio2(page, address, output):
    page.goto(address + "index.html")
    wait_for_scene(page)
    # 560 x 400 CSS pixels at ratio 2 are 1120 x 800 device pixels: room for 2, not 3.
    check_scene(page, 2, 2, os.path.join(output, "scene.png"))
    page.screenshot(os.path.join(output, "page.png"))


def tap_scene(page, box, taps):
    """Taps the scene's corners and middle, as a player's thumb does."""
    points = [(box["left"] + 1, box["top"] + 1),
              (box["left"] + box["width"] / 2, box["top"] + box["height"] / 2),
              (box["left"] + box["width"] - 2, box["top"] + box["height"] - 2)]
    for i in range(taps):
        page.touch(*points[i % 3])
        time.sleep(0.02)


# Phones in Chromium's phone emulation, taking touches: CSS viewport, device pixel ratio, and the
# factor the scene must show at (the largest, at most 4, whose scene fits the viewport in device
# pixels: 740 x 360 at 3 is 2220 x 1080, room for four times 256).
PHONES = [("landscape", 740, 360, 3, 4), ("small", 320, 568, 2, 1), ("portrait", 360, 740, 3, 2)]


def case_phone(page, address, output):
    for name, width, height, ratio, factor in PHONES:
        page.set_viewport(width, height, ratio)
        page.goto(address + "index.html")
        wait_for_scene(page)
        box = check_scene(page, factor, ratio, os.path.join(output, f"{name}-scene.png"))
        page.screenshot(os.path.join(output, f"{name}.png"))
    # The portrait phone plays to the end with taps alone. Each tap is one press, which the page
    # keeps to itself: two quick taps zoom nothing, and nothing scrolls or gets selected.
    before = mean_black(page)
    tap_scene(page, box, 120)
    after = mean_black(page)
    print(f"black pixels: {before:.0f} before 120 taps, {after:.0f} after")
    check(after > 3 * before, f"taps did not blacken the scene: {before:.0f} -> {after:.0f}", page)
    page.touch(box["left"] + 10, box["top"] + 10)
    page.touch(box["left"] + 10, box["top"] + 10)
    page.long_touch(box["left"] + 20, box["top"] + 20, 1.0)
    state = page.evaluate("""({input: window.porumina_input, zoom: visualViewport.scale,
        scrolled: window.scrollX + window.scrollY, selected: getSelection().toString()})""")
    check(state["input"] == {"presses": 123, "unprevented": 0, "menus": 0} and
          state["zoom"] == 1 and state["scrolled"] == 0 and state["selected"] == "",
          f"123 taps were not 123 presses kept by the page: {state}", page)
    print(f"the end box after {click_to_end(page, box, tap=True)} more taps")
    page.screenshot(os.path.join(output, "portrait-end.png"))
    ok = page.evaluate("""(() => { const b = document.getElementById("box-ok")
                                    .getBoundingClientRect();
                                   return {x: b.left + b.width / 2, y: b.top + b.height / 2}; })()""")
    page.touch(ok["x"], ok["y"])
    wait_ended(page, "0")
    check_quiet_console(page)


def case_rotation(page, address, output):
    """A phone turned during play, and its page zoomed: the factor is chosen again each time, and
    the toy plays on."""
    page.set_viewport(360, 740, 3)
    page.goto(address + "index.html")
    wait_for_scene(page)
    box = check_scene(page, 2, 3, os.path.join(output, "1-portrait.png"))
    tap_scene(page, box, 30)
    for step, (width, height, ratio, factor) in enumerate(
            ((740, 360, 3, 4), (740, 360, 2, 2), (360, 740, 3, 2)), start=2):
        page.set_viewport(width, height, ratio)
        page.wait_for(f"document.querySelector('canvas').width === {400 * factor} && "
                      f"devicePixelRatio === {ratio}", WAIT,
                      f"the factor did not become {factor} at {width} x {height}, ratio {ratio}")
        shown = frames(page)
        page.wait_for(f"window.porumina_frames.count > {shown + 2}", WAIT, "the frames stopped")
        box = check_scene(page, factor, ratio, os.path.join(output, f"{step}-{width}x{height}.png"))
        tap_scene(page, box, 6)
    check(page.evaluate("window.porumina_input.presses") == 48, "a tap was lost or doubled")
    check_quiet_console(page)


# The seeded run: the window's first paint and this many frames are compared.
SEED, SEEDED_FRAMES = 20261213, 20


def case_seed(page, address, output, native, source_dir):
    page.goto(address + f"index.html?seed={SEED}")
    count = SEEDED_FRAMES
    page.wait_for(f"window.porumina_frames.digests.length >= {count + 1}", WAIT, "too few frames")
    web = page.evaluate("Promise.all(window.porumina_frames.digests)")
    raw = subprocess.run([native, str(SEED), str(count + 1)], cwd=source_dir, check=True,
                         stdout=subprocess.PIPE).stdout
    frame = 400 * 256 * 3
    check(len(raw) == frame * (count + 1), f"the native build gave {len(raw)} bytes of frames")
    ours = [hashlib.sha256(raw[i * frame:(i + 1) * frame]).hexdigest() for i in range(count + 1)]
    # The first picture is the window's first paint; the frames follow it.
    for i in range(count + 1):
        check(web[i] == ours[i], f"picture {i} differs between the browser and the native build")
    check(len(set(ours)) > count // 2, "the frames do not change: nothing was compared")
    print(f"seed {SEED}: the first paint and {count} frames hash the same in both")
    page.screenshot(os.path.join(output, "seeded.png"))


# The caches the page's service worker keeps, each with the number of files in it, once the
# worker is active.
CACHES = """(async () => {
  await navigator.serviceWorker.ready;
  const counts = {};
  for (const name of await caches.keys())
    counts[name] = (await (await caches.open(name)).keys()).length;
  return counts;
})()"""


def worker_release(folder):
    """The cache name and the files of the service worker in `folder`."""
    with open(os.path.join(folder, "sw.js")) as file:
        text = file.read()
    name = re.search(r'const CACHE = "([^"]+)";', text).group(1)
    files = json.loads(re.search(r"const FILES = (\[[^\]]*\]);", text).group(1))
    return name, files


def case_offline(page, address, output, bundle, source_dir):
    """Installable, and playable with the server stopped; a new release replaces the old one after
    one reload, and an old file is never served with it."""
    old_name, files = worker_release(bundle)
    server, address = serve(bundle)
    port = server.server_address[1]
    try:
        page.goto(address + "index.html")
        wait_for_scene(page)
        box = page.evaluate(CANVAS_BOX)
        kept = page.wait_for(f"({CACHES}).then((c) => c[{old_name!r}] === {len(files)} && c)", WAIT,
                             "the service worker did not keep the page's files")
        check(list(kept) == [old_name], f"other caches than the release's: {kept}")
        if page.browser.name == "chromium":
            errors = page.call("Page.getInstallabilityErrors")["installabilityErrors"]
            check(errors == [], f"Chromium says the page cannot be installed: {errors}")
        # The server stops; the page plays from what the worker kept.
        server.shutdown()
        server.server_close()
        page.reload()
        wait_for_scene(page)
        page.screenshot(os.path.join(output, "1-offline.png"))
        print(f"offline: the end box after {click_to_end(page, box)} clicks")
        close_box(page)
        wait_ended(page, "0")

        # A new release: one file changed, the worker written again by the build's own script.
        release = os.path.join(output, "release-b")
        shutil.rmtree(release, ignore_errors=True)
        os.makedirs(release)
        for name in files[1:] + ["sw.js"]:
            shutil.copy(os.path.join(bundle, name), release)
        with open(os.path.join(release, "page.js"), "a") as file:
            file.write('\ndocument.documentElement.dataset.release = "b";\n')
        subprocess.run(["cmake", f"-DTEMPLATE={source_dir}/platform/web/sw.js.in",
                        f"-DFOLDER={release}", "-DFILES=" + ",".join(files[1:]),
                        "-P", f"{source_dir}/web/ServiceWorker.cmake"], check=True)
        new_name, _ = worker_release(release)
        check(new_name != old_name, "a changed file did not rename the cache")
        server, _ = serve(release, port)
        page.reload()
        page.wait_for("document.documentElement.dataset.release === 'b' && "
                      "document.querySelector('canvas:not([hidden])') !== null", WAIT,
                      "one reload did not bring the new release")
        kept = page.wait_for(f"({CACHES}).then((c) => Object.keys(c).length === 1 && c)", WAIT,
                             "the old release's cache was not dropped")
        check(kept == {new_name: len(files)}, f"the caches are not the new release's: {kept}")
        server.shutdown()
        server.server_close()
        page.reload()
        page.wait_for("document.documentElement.dataset.release === 'b'", WAIT,
                      "offline, the new release was not served")
        wait_for_scene(page)
        page.screenshot(os.path.join(output, "2-new-release-offline.png"))
        check_quiet_console(page)
    finally:
        server.shutdown()
        server.server_close()


def shared_browser(path, browser_name):
    """The address of the browser keeper.py keeps at `path`; touching it keeps the keeper from
    counting this case's time as idle."""
    try:
        with open(path) as file:
            kept = json.load(file)
    except FileNotFoundError:
        raise AssertionError(f"no {browser_name} is kept at {path}: its fixture "
                             f"(web_{browser_name}_start) did not start it") from None
    check(kept["browser"] == browser_name, f"{path} keeps {kept['browser']}, not {browser_name}")
    os.utime(path)
    return kept["endpoint"]


# Cases that need a browser of their own even beside a shared one, and why.
OWN_BROWSER = {
    ("chromium", "offline"): "Chromium's other browser contexts are off the record, where it "
                             "answers no installability but 'in-incognito'",
}


def run_case(driver, browser_name, case, bundle, output, shared, extra):
    if case == "nomidi":
        # The page's own files without the library it binds at load.
        copy = os.path.join(output, "bundle")
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(bundle, copy, ignore=lambda folder, names: [
            n for n in names if n == "libGuruGuruSMF.wasm" or os.path.isdir(os.path.join(folder, n))])
        bundle = copy
    if shared is not None and (browser_name, case) in OWN_BROWSER:
        print(f"a {browser_name} of its own: {OWN_BROWSER[browser_name, case]}")
        shared = None
    endpoint = shared_browser(shared, browser_name) if shared is not None else None
    server, address = serve(bundle)
    languages = ["ja-JP", "ja", "en"] if case == "japanese" else None
    page = None
    try:
        browser = driver.Browser(os.path.join(output, f"{browser_name}.log"), languages,
                                 endpoint=endpoint)
    except BaseException:
        server.shutdown()
        raise
    try:
        # The viewport in CSS pixels and its ratio decide the factor: the seeded frames are
        # compared at 1, as the native build draws them.
        options = {"ratio2": {"width": 560, "height": 400, "ratio": 2},
                   "seed": {"width": 700, "height": 500}}.get(case, {})
        if case in ("phone", "rotation"):
            check(browser_name == "chromium", "the phone cases use Chromium's phone emulation")
            options["phone"] = True
        keep = SEEDED_FRAMES + 1 if case == "seed" else 0
        page = driver.Page(browser, before=FRAME_WATCH.replace("KEEP", str(keep)), **options)
        if case == "seed":
            case_seed(page, address, output, *extra)
        elif case == "offline":
            case_offline(page, address, output, bundle, extra[1])
        else:
            {"play": case_play, "nosprite": case_nosprite, "nomidi": case_nomidi,
             "japanese": case_japanese, "ratio2": case_ratio2, "phone": case_phone,
             "rotation": case_rotation}[case](page, address, output)
        check_no_violations(page)
    except BaseException:
        if page is not None:
            keep_evidence(page, output)
        raise
    finally:
        if page is not None:
            with open(os.path.join(output, "console.txt"), "w") as file:
                file.write(page.console() + "\n")
        browser.close()
        server.shutdown()
        if shared is not None and os.path.exists(shared):
            os.utime(shared)


def keep_evidence(page, output):
    """The page as the failure left it, as far as the browser still answers."""
    try:
        page.screenshot(os.path.join(output, "failure.png"))
        print(f"the page as it failed: {os.path.join(output, 'failure.png')}")
    except Exception:  # noqa: BLE001 - the failure itself is what is reported
        print("no screenshot of the failure:\n" + traceback.format_exc())
    try:
        print("the page's console:\n" + page.console())
    except Exception:  # noqa: BLE001
        pass


def main():
    arguments = sys.argv[1:]
    shared = None
    if arguments[:1] == ["--shared"]:
        shared, arguments = arguments[1], arguments[2:]
    browser_name, case, bundle, output = arguments[:4]
    if browser_name == "firefox":
        import firefox as driver  # Debian's python3-websocket, which a shared Chromium needs too
    elif browser_name == "chromium":
        driver = chromium
    else:
        print(f"no browser {browser_name}: chromium or firefox")
        return 2
    if not driver.installed():
        print(f"{browser_name} is not installed")
        return 77
    if not os.path.isfile(os.path.join(bundle, "porumina.wasm")):
        print(f"no page in {bundle}: build it with tools/web.sh --build-only")
        return 1
    os.makedirs(output, exist_ok=True)
    for stale in ("failure.png", "console.txt"):
        if os.path.exists(os.path.join(output, stale)):
            os.remove(os.path.join(output, stale))
    run_case(driver, browser_name, case, bundle, output, shared, arguments[4:6])
    print(f"{case}: passed; screenshots in {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
