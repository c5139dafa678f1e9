// The page around the program: the screen and the pointer layer, the real
// pointer's events, the bar, lessons by link, and Module.equipot, the calls
// that the program's C++ makes (web/browser.cpp). The program runs on this
// thread under Asyncify: when it waits, it hands a wake-up function here.
"use strict";

(function () {
  const WIDTH = 640;
  const HEIGHT = 480;
  const DEFAULT_PACE_MS = 200;
  const RESOURCES = ["vga.drv", "font8x8.fnt", "bdld.font"];

  const TEXTS = {
    en: {
      fullscreen: "Full screen",
      savePicture: "Save picture",
      openLesson: "Open lesson",
      recordLesson: "Record lesson",
      newSession: "New session",
      otherSite: "A lesson can only be opened from this site: ",
      cannotRead: ": cannot read the lesson: ",
      noWasm: "This browser cannot run WebAssembly.",
    },
    ru: {
      fullscreen: "Во весь экран",
      savePicture: "Сохранить картинку",
      openLesson: "Открыть урок",
      recordLesson: "Записать урок",
      newSession: "Начать заново",
      otherSite: "Урок можно открыть только с этого сайта: ",
      cannotRead: ": не удалось прочитать урок: ",
      noWasm: "Этот браузер не умеет запускать WebAssembly.",
    },
  };
  const language = (navigator.language || "en").toLowerCase().startsWith("ru") ? "ru" : "en";
  const text = TEXTS[language];
  document.documentElement.lang = language;

  const $ = (id) => document.getElementById(id);
  const stage = $("stage");
  const frame = $("frame");
  const screen = $("screen");
  const pointerLayer = $("pointer");
  const message = $("message");
  const newSessionButton = $("new-session");
  const context = screen.getContext("2d", { alpha: false });
  const image = context.createImageData(WIDTH, HEIGHT);
  const imageWords = new Uint32Array(image.data.buffer);

  // What the program told us at attach time.
  let pixelsAddress = 0;
  const colours = new Uint32Array(16);  // palette index -> RGBA as the canvas stores it
  let lessonLimit = 0;

  // Queues the program takes from when it polls.
  const pointerEvents = [];
  const commands = [];
  let pendingCommandLesson = null;

  let pendingWake = null;
  let wakeTimer = 0;
  let framePending = false;
  let screenDirty = false;
  let firstFrameOfSession = false;
  let recordPrefix = "";
  let recordingPath = "";  // the file that records the session, as the program says
  let scale = 1;  // device pixels per screen pixel

  const pointerShown = { x: 0, y: 0, visible: false, scripted: false };
  let pointerInside = false;

  // --- the program's turns -----------------------------------------------

  const turnChannel = new MessageChannel();
  const turnWaiters = [];
  turnChannel.port1.onmessage = () => {
    const w = turnWaiters.shift();
    if (w) w();
  };
  // Runs f in a task of its own, without setTimeout's minimum delay.
  function nextTask(f) {
    turnWaiters.push(f);
    turnChannel.port2.postMessage(0);
  }

  // Times the tests and the curious read: the first frame, the last pointer
  // event, and since when the program has been waiting for input.
  const stats = { firstFrameMs: 0, lastPointerMs: 0, waitingSinceMs: 0 };
  window.equipotPage = stats;

  // The program goes on: with input, or (timedOut) after its wait's timer,
  // when it only looks again and waits on.
  function wake(timedOut) {
    if (!pendingWake) return;
    if (timedOut !== true) document.body.dataset.input = "busy";
    const w = pendingWake;
    pendingWake = null;
    clearTimeout(wakeTimer);
    nextTask(w);
  }

  // --- showing the screen and the pointer --------------------------------

  function paint() {
    framePending = false;
    if (!pixelsAddress || !screenDirty) return;
    screenDirty = false;
    const heap = Module.HEAPU8;
    for (let i = 0; i < WIDTH * HEIGHT; ++i) imageWords[i] = colours[heap[pixelsAddress + i] & 15];
    context.putImageData(image, 0, 0);
    if (firstFrameOfSession) {
      firstFrameOfSession = false;
      if (!stats.firstFrameMs) stats.firstFrameMs = performance.now();
      document.body.dataset.state = "running";
    }
  }

  function requestPaint() {
    screenDirty = true;
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(paint);
  }

  function placePointer() {
    const p = pointerShown;
    const show = p.visible && (p.scripted || pointerInside);
    pointerLayer.style.visibility = show ? "visible" : "hidden";
    if (!show) return;
    const css = scale / (window.devicePixelRatio || 1);
    pointerLayer.style.transform = `translate(${p.x * css}px, ${p.y * css}px)`;
  }

  function drawArrow(rows) {
    const c = pointerLayer.getContext("2d");
    const arrow = c.createImageData(16, 16);
    rows.split("\n").forEach((row, y) => {
      for (let x = 0; x < row.length && x < 16 && y < 16; ++x) {
        const ch = row[x];
        if (ch === " ") continue;
        const v = ch === "X" ? 0 : 255;
        const i = (y * 16 + x) * 4;
        arrow.data[i] = arrow.data[i + 1] = arrow.data[i + 2] = v;
        arrow.data[i + 3] = 255;
      }
    });
    c.putImageData(arrow, 0, 0);
  }

  // The largest whole number of device pixels per screen pixel that fits.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === stage;
    const bar = full ? 0 : $("bar").offsetHeight + message.offsetHeight;
    const width = window.innerWidth;
    const height = window.innerHeight - bar;
    scale = Math.max(1, Math.floor(Math.min((width * dpr) / WIDTH, (height * dpr) / HEIGHT)));
    const css = scale / dpr;
    for (const e of [screen, frame]) {
      e.style.width = `${WIDTH * css}px`;
      e.style.height = `${HEIGHT * css}px`;
    }
    pointerLayer.style.width = `${16 * css}px`;
    pointerLayer.style.height = `${16 * css}px`;
    // Centred, but on whole device pixels, so that no screen pixel is smeared.
    const left = Math.max(0, Math.floor((width * dpr - WIDTH * scale) / 2)) / dpr;
    const top = Math.max(0, Math.floor((height * dpr - HEIGHT * scale) / 2)) / dpr;
    frame.style.marginLeft = `${left}px`;
    frame.style.marginTop = `${top}px`;
    placePointer();
  }

  function watchPixelRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener("change", () => {
      fit();
      watchPixelRatio();
    }, { once: true });
  }

  // --- the real pointer --------------------------------------------------

  const EVENT_MOVE = 0, EVENT_DOWN = 1, EVENT_UP = 2;
  // The pointer's buttons as bits of PointerEvent.buttons, in driver order.
  const BUTTON_BITS = [1, 2, 4];  // left, right, middle
  let buttonsHeld = 0;

  function screenPosition(e) {
    const r = screen.getBoundingClientRect();
    return {
      x: Math.floor(((e.clientX - r.left) * WIDTH) / r.width),
      y: Math.floor(((e.clientY - r.top) * HEIGHT) / r.height),
    };
  }

  // Every pointer event says where the pointer is and which buttons are
  // held; mouse, pen and touch alike (a touch or a pen tip is the left one).
  function onPointer(e) {
    if (!e.isPrimary) return;
    if (e.type === "pointerdown") frame.setPointerCapture(e.pointerId);
    const { x, y } = screenPosition(e);
    pointerEvents.push([EVENT_MOVE, x, y, 0]);
    const held = e.type === "pointercancel" ? 0 : e.buttons & 7;
    BUTTON_BITS.forEach((bit, button) => {
      const now = (held & bit) !== 0;
      if (now !== ((buttonsHeld & bit) !== 0)) pointerEvents.push([now ? EVENT_DOWN : EVENT_UP, x, y, button]);
    });
    buttonsHeld = held;
    stats.lastPointerMs = performance.now();
    if (e.type === "pointerdown" || e.type === "pointerup") e.preventDefault();
    wake();
  }

  for (const type of ["pointermove", "pointerdown", "pointerup", "pointercancel"]) {
    frame.addEventListener(type, onPointer);
  }
  frame.addEventListener("pointerenter", () => {
    pointerInside = true;
    placePointer();
  });
  frame.addEventListener("pointerleave", (e) => {
    pointerInside = e.pointerType === "mouse" ? false : pointerInside;
    placePointer();
  });
  frame.addEventListener("contextmenu", (e) => e.preventDefault());

  // --- the bar -----------------------------------------------------------

  function setMessage(line) {
    message.textContent = line;
    fit();
  }

  function stampName(prefix, extension) {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `${prefix}-${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-` +
           `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}.${extension}`;
  }

  function download(bytes, name, mime) {
    const url = URL.createObjectURL(new Blob([bytes], { type: mime }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function command(c) {
    commands.push(c);
    wake();
  }

  // A new session: the lesson (a file of the module's file system) or none.
  function newSession(lessonPath, pace) {
    setMessage("");
    document.body.dataset.lesson = lessonPath ? "loading" : "";
    command({ kind: 2, lesson: lessonPath, pace });
  }

  function lessonFailed(line) {
    setMessage(line);
    document.body.dataset.lesson = "error";
  }

  // Stores a lesson's bytes where the program reads it; its name is the one
  // the program's messages use.
  function storeLesson(name, bytes) {
    const safe = (name.replace(/[\\/\0]/g, "_") || "lesson.txt").slice(0, 100);
    const path = `/lessons/${safe}`;
    Module.FS.writeFile(path, bytes);
    return path;
  }

  function lessonName(url) {
    const last = url.pathname.split("/").pop();
    try {
      return decodeURIComponent(last) || "lesson.txt";
    } catch (e) {
      return last || "lesson.txt";
    }
  }

  // Reads a response, but never more than the program's bound: that is one
  // byte more than a script may hold, so the program refuses a longer one.
  async function readBounded(response) {
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    while (size < lessonLimit) {
      const { done, value } = await reader.read();
      if (done) break;
      const part = value.subarray(0, lessonLimit - size);
      parts.push(part);
      size += part.length;
    }
    reader.cancel().catch(() => {});
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  function pace(params) {
    const value = params.get("pace");
    return value !== null && /^\d{1,7}$/.test(value) ? Number(value) : DEFAULT_PACE_MS;
  }

  // ?lesson=URL[&pace=MS]: a lesson from the page's own site.
  async function lessonFromLink(link, paceMs) {
    let url;
    try {
      url = new URL(link, location.href);
    } catch (e) {
      url = null;
    }
    if (!url || url.origin !== location.origin) {
      newSession(null, paceMs);
      lessonFailed(text.otherSite + link);
      return;
    }
    const name = lessonName(url);
    try {
      const response = await fetch(url.href, { credentials: "same-origin", cache: "no-cache" });
      if (new URL(response.url || url.href).origin !== location.origin) throw new Error(text.otherSite + link);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      newSession(storeLesson(name, await readBounded(response)), paceMs);
    } catch (e) {
      newSession(null, paceMs);
      lessonFailed(name + text.cannotRead + e.message);
    }
  }

  function setUpBar(params) {
    const labels = {
      "fullscreen": text.fullscreen,
      "save-picture": text.savePicture,
      "open-lesson": text.openLesson,
      "record-lesson": text.recordLesson,
      "new-session": text.newSession,
    };
    for (const [id, label] of Object.entries(labels)) $(id).textContent = label;
    $("fullscreen").addEventListener("click", () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    });
    document.addEventListener("fullscreenchange", fit);
    $("save-picture").addEventListener("click", () => command({ kind: 1 }));
    $("record-lesson").addEventListener("click", () => {
      let recorded = "";
      try {
        recorded = Module.FS.readFile(recordingPath, { encoding: "utf8" });
      } catch (e) {
        return;  // no session yet
      }
      const prefix = recordPrefix && !recordPrefix.endsWith("\n") ? recordPrefix + "\n" : recordPrefix;
      download(prefix + recorded, stampName("equipot-lesson", "txt"), "text/plain");
    });
    const picker = $("lesson-file");
    $("open-lesson").addEventListener("click", () => picker.click());
    picker.addEventListener("change", async () => {
      const file = picker.files[0];
      picker.value = "";
      if (!file) return;
      const bytes = new Uint8Array(await file.slice(0, lessonLimit).arrayBuffer());
      newSession(storeLesson(file.name, bytes), pace(params));
    });
    newSessionButton.addEventListener("click", () => newSession(null, pace(params)));
  }

  // --- the calls the program makes ---------------------------------------

  const bridge = {
    attach(pixels, palette, arrow, limit) {
      pixelsAddress = pixels;
      lessonLimit = limit;
      const rgb = Module.HEAPU8.subarray(palette, palette + 48);
      for (let i = 0; i < 16; ++i) {
        colours[i] = (0xff << 24 | rgb[i * 3 + 2] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3]) >>> 0;
      }
      drawArrow(arrow);
      const params = new URLSearchParams(location.search);
      setUpBar(params);
      const link = params.get("lesson");
      if (link !== null) lessonFromLink(link, pace(params));
      else newSession(null, pace(params));
    },
    yieldTurn(wakeUp) {
      nextTask(wakeUp);
    },
    wait(ms, wakeUp) {
      if (pointerEvents.length || commands.length) {
        nextTask(wakeUp);
        return;
      }
      pendingWake = wakeUp;
      wakeTimer = setTimeout(() => wake(true), ms);
      if (document.body.dataset.input !== "waiting") {
        stats.waitingSinceMs = performance.now();
        document.body.dataset.input = "waiting";
      }
    },
    takePointerEvent(out) {
      const e = pointerEvents.shift();
      if (!e) return 0;
      Module.HEAP32.set(e, out >> 2);
      return 1;
    },
    takeCommand(paceOut) {
      const c = commands.shift();
      if (!c) return 0;
      Module.HEAP32[paceOut >> 2] = c.pace || 0;
      pendingCommandLesson = c.lesson || null;
      return c.kind;
    },
    commandLesson() {
      const path = pendingCommandLesson;
      pendingCommandLesson = null;
      if (!path) return 0;
      const size = lengthBytesUTF8(path) + 1;
      const address = Module._malloc(size);
      stringToUTF8(path, address, size);
      return address;
    },
    screenChanged() {
      requestPaint();
    },
    showPointer(x, y, visible, scripted) {
      Object.assign(pointerShown, { x, y, visible, scripted });
      placePointer();
    },
    showMessage(line) {
      if (line) setMessage(line);
    },
    offerDownload(path, name, mime) {
      download(Module.FS.readFile(path), name || stampName("equipot", "png"), mime);
    },
    sessionStarted(lessonPath, recording) {
      recordingPath = recording;
      newSessionButton.hidden = true;
      firstFrameOfSession = true;
      document.body.dataset.state = "starting";
      recordPrefix = lessonPath ? Module.FS.readFile(lessonPath, { encoding: "utf8" }) : "";
    },
    lessonDone() {
      screenDirty = true;
      paint();
      document.body.dataset.lesson = "done";
    },
    sessionEnded(recording) {
      recordingPath = recording;
      screenDirty = true;
      paint();
      document.body.dataset.state = "ended";
      newSessionButton.hidden = false;
      fit();
    },
  };

  // The module's own helpers, which its script defines as globals.
  function lengthBytesUTF8(s) {
    return new TextEncoder().encode(s).length;
  }
  function stringToUTF8(s, address, size) {
    const bytes = new TextEncoder().encode(s);
    Module.HEAPU8.set(bytes.subarray(0, size - 1), address);
    Module.HEAPU8[address + Math.min(bytes.length, size - 1)] = 0;
  }

  // --- start -------------------------------------------------------------

  window.addEventListener("resize", fit);
  fit();
  watchPixelRatio();

  if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});

  if (typeof WebAssembly !== "object") {
    setMessage(text.noWasm);
    return;
  }

  const resources = Promise.all(RESOURCES.map((name) =>
    fetch(`resources/${name}`).then((r) => {
      if (!r.ok) throw new Error(`resources/${name}: HTTP ${r.status}`);
      return r.arrayBuffer();
    })));

  resources.then((files) => {
    window.Module = {
      equipot: bridge,
      preRun: [() => {
        const FS = window.Module.FS;
        FS.mkdir("/resources");
        FS.mkdir("/lessons");
        RESOURCES.forEach((name, i) => FS.writeFile(`/resources/${name}`, new Uint8Array(files[i])));
      }],
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => setMessage(`equipot: ${what}`),
    };
    const script = document.createElement("script");
    script.src = "equipot.js";
    document.body.appendChild(script);
  }).catch((e) => setMessage(`equipot: ${e.message}`));
})();
