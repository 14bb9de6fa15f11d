// The page side of the web backend: everything that touches the document. The program reaches it
// only through PageBindings.js; this file knows nothing of WebAssembly.
"use strict";

const PoruminaPage = (() => {
  // Presses not yet taken by the program, oldest first, as onPress records them.
  const presses = [];
  // Resolves the program's current wait, if it is waiting.
  let wake = null;
  const canvases = new Map(); // window handle -> canvas
  // The viewport and device pixel ratio the program last chose its factor for.
  let knownDisplay = currentDisplay();
  let ended = false;
  let failed = false;

  function wakeProgram() {
    if (wake !== null) {
      const resume = wake;
      wake = null;
      resume();
    }
  }

  function onPress(handle, canvas, event) {
    // The press is ours alone: no focus change, text selection, scrolling or middle-button
    // autoscroll in the page.
    event.preventDefault();
    // The program reads the event's own fields; only the canvas's place on the page is added,
    // which the event does not carry.
    const box = canvas.getBoundingClientRect();
    presses.push({
      handle,
      offsetX: event.clientX - box.left,
      offsetY: event.clientY - box.top,
      boxWidth: box.width,
      boxHeight: box.height,
      timeStamp: event.timeStamp,
      button: event.button,
      buttons: event.buttons,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      ctrlKey: event.ctrlKey,
      pointerType: event.pointerType,
    });
    wakeProgram();
  }

  // The canvas is as many device pixels as its backing store, from a whole device pixel, so
  // nothing resamples it; it is centred in the viewport. A size of canvas.width / ratio CSS pixels
  // would not do: layout rounds it to its own units (1/64 CSS pixel in Chromium), and at a ratio
  // such as 3 the browser then resamples every row, dropping or doubling a column. A transform is
  // exact, so the canvas keeps its size in CSS pixels and is scaled by 1 / ratio.
  function fitCss(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const view = document.documentElement;
    const left = Math.max(0, Math.floor((view.clientWidth * ratio - canvas.width) / 2));
    const top = Math.max(0, Math.floor((view.clientHeight * ratio - canvas.height) / 2));
    canvas.style.width = `${canvas.width}px`;
    canvas.style.height = `${canvas.height}px`;
    canvas.style.transform = `matrix(${1 / ratio}, 0, 0, ${1 / ratio}, ${left / ratio}, ` +
        `${top / ratio})`;
  }

  function currentDisplay() {
    const view = document.documentElement;
    return `${view.clientWidth}x${view.clientHeight}@${window.devicePixelRatio || 1}`;
  }

  // A phone turned, a window resized or zoomed: the canvases keep one pixel to a device pixel at
  // once, and the program wakes to choose its factor again for the new room. A ratio can change
  // without a resize (a window moved to another screen), which only a media query tells; and as
  // a browser may tell either before its new ratio shows (Chromium's emulation does), the
  // program compares the display with the one it knows at every pass as well.
  function onDisplayChange() {
    canvases.forEach(fitCss);
    wakeProgram();
  }
  window.addEventListener("resize", onDisplayChange);
  function watchRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener("change", () => {
      onDisplayChange();
      watchRatio();
    }, {once: true});
  }
  watchRatio();

  function element(id) {
    return document.getElementById(id);
  }

  return {
    devicePixelRatio() {
      return window.devicePixelRatio || 1;
    },
    viewportWidth() {
      return document.documentElement.clientWidth;
    },
    viewportHeight() {
      return document.documentElement.clientHeight;
    },
    // The browser's languages, most wanted first, joined by commas.
    languages() {
      const list = navigator.languages && navigator.languages.length > 0
          ? navigator.languages : [navigator.language || ""];
      return list.join(",");
    },
    // The N of ?seed=N in the page's address, or null; a malformed one is reported and ignored.
    seed() {
      const given = new URLSearchParams(window.location.search).get("seed");
      if (given === null) return null;
      if (/^[0-9]{1,10}$/.test(given) && Number(given) <= 4294967295) return Number(given);
      console.warn(`porumina: seed=${given} is not a whole number from 0 to 4294967295; ` +
                   "seeding from the time of day");
      return null;
    },
    createWindow(handle, caption) {
      const canvas = document.createElement("canvas");
      canvas.hidden = true;
      canvas.addEventListener("pointerdown", (event) => onPress(handle, canvas, event));
      canvas.addEventListener("contextmenu", (event) => event.preventDefault());
      element("stage").append(canvas);
      canvases.set(handle, canvas);
      document.title = caption;
    },
    sizeWindow(handle, width, height) {
      const canvas = canvases.get(handle);
      canvas.width = width;
      canvas.height = height;
      fitCss(canvas);
    },
    showWindow(handle) {
      canvases.get(handle).hidden = false;
    },
    // Puts `width` x `height` RGBA pixels on the window's canvas.
    present(handle, rgba, width, height) {
      canvases.get(handle).getContext("2d").putImageData(new ImageData(rgba, width, height), 0, 0);
    },
    destroyWindow(handle) {
      canvases.get(handle).remove();
      canvases.delete(handle);
    },
    // The page's icon from `size` x `size` RGBA pixels.
    setIcon(rgba, size) {
      const canvas = document.createElement("canvas");
      canvas.width = canvas.height = size;
      canvas.getContext("2d").putImageData(new ImageData(rgba, size, size), 0, 0);
      let link = document.querySelector("link[rel=icon]");
      if (link === null) {
        link = document.createElement("link");
        link.rel = "icon";
        document.head.append(link);
      }
      link.href = canvas.toDataURL("image/png");
    },
    // The oldest press not yet taken, or undefined.
    takePress() {
      return presses.shift();
    },
    // Whether the viewport or the ratio changed since the last call.
    takeDisplayChange() {
      const now = currentDisplay();
      if (now === knownDisplay) return false;
      knownDisplay = now;
      return true;
    },
    // Calls `resume` after `milliseconds`, or at the next press or display change if that comes
    // first; a negative bound waits for those alone. Only one wait is open at a time: the program's.
    wait(milliseconds, resume) {
      if (presses.length > 0 || currentDisplay() !== knownDisplay) {
        setTimeout(resume, 0);
        return;
      }
      let timer = null;
      wake = () => {
        if (timer !== null) clearTimeout(timer);
        resume();
      };
      if (milliseconds >= 0) timer = setTimeout(wakeProgram, milliseconds);
    },
    // Shows the modal box and calls `closed` once it is closed (OK, or Escape).
    showBox(text, caption, stopIcon, closed) {
      const box = element("box");
      element("box-caption").textContent = caption;
      element("box-text").textContent = text;
      element("box-icon").hidden = !stopIcon;
      box.addEventListener("close", () => closed(), {once: true});
      box.showModal();
      element("box-ok").focus();
    },
    beep() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context === undefined) return;
      const audio = new Context();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      gain.gain.value = 0.1;
      tone.frequency.value = 880;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.15);
      tone.onended = () => audio.close();
    },
    // The program has ended with `status`: says so in the player's words and offers a new start.
    end(status, endedText, againText) {
      if (ended) return;
      ended = true;
      element("ended-text").textContent = endedText;
      element("again").textContent = againText;
      element("ended").hidden = false;
      document.body.dataset.exitStatus = String(status);
    },
    // The page cannot run the program on: a part of it did not load, or an error escaped it.
    // The program's catalogues are out of reach here, so this speaks English.
    fail(reason) {
      // The first failure is the one to tell; what follows from it adds nothing.
      if (ended || failed) return;
      failed = true;
      canvases.forEach((canvas) => canvas.remove());
      canvases.clear();
      // A file that does not load rejects with no reason; the browser's console names it.
      const text = reason === undefined || reason === null || String(reason) === "undefined"
          ? "A part of the page did not load (the browser's console names it)." : String(reason);
      const finish = () => this.end(1, "The toy has ended.", "Start again");
      if (element("box").open) finish();
      else this.showBox(text, document.title || "ポルミナ", true, finish);
    },
  };
})();

// The start: the program's module, then its data package and the program itself, in that order.
// Everything is a file of the page's own, as its security policy wants: no inline script or
// handler.
var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  onAbort: (reason) => PoruminaPage.fail(reason),
};
// A part of the page that fails to load, or an error nothing caught, ends the toy with its
// reason rather than leaving a blank page.
window.addEventListener("error", (event) => PoruminaPage.fail(event.message));
window.addEventListener("unhandledrejection", (event) => PoruminaPage.fail(String(event.reason)));
// Starting again keeps the address, and with it a seed.
document.getElementById("again").href = window.location.href;
for (const name of ["porumina-data.js", "porumina.js"]) {
  const script = document.createElement("script");
  script.src = name;
  script.async = false; // in this order
  script.addEventListener("error", () => PoruminaPage.fail(`${name} did not load`));
  document.body.append(script);
}

// Once the page has loaded, a service worker keeps every file of this release for the next
// visit, with or without a network (sw.js). A browser without one, or an origin that may not
// have one, plays as before, from the server. A new release that takes over this page reloads
// it, so one page never runs files of two releases.
if ("serviceWorker" in navigator) {
  const updating = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (updating) window.location.reload();
  });
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch((error) =>
      console.warn(`porumina: no offline copy: ${error}`));
  });
}
