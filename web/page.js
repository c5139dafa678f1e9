// The page around the program: the screen and the pointer layer, the real
// pointer's events, the bar, lessons (by link, from a file, from the site,
// shipped), and Module.equipot, the calls that the program's C++ makes
// (web/browser.cpp). The program runs on this thread under Asyncify: when it
// waits, it hands a wake-up function here. The same script runs in the site
// and in the one file (equipot.html), which holds the site's files in
// #equipot-files.
"use strict";

(function () {
  const DEFAULT_PACE_MS = 200;
  const RESOURCES = ["vga.drv", "font8x8.fnt", "bdld.font"];
  // A link longer than this is too long for many chat programs.
  const LONG_LINK = 8192;
  // How much of a link's DEFLATE stream is inflated at a time: DEFLATE makes
  // at most about a thousand bytes of each, so a bomb never runs ahead of the
  // reader by more than a megabyte.
  const INFLATE_SLICE = 1024;
  // The most pictures a lesson's shots keep on offer.
  const MOST_OFFERS = 20;

  const TEXTS = {
    en: {
      fullscreen: "Full screen",
      leaveFullscreen: "Leave full screen",
      noFullscreen: "This browser cannot show the page in full screen; on a phone or tablet, " +
                    "adding the page to the home screen gives the most room.",
      savePicture: "Save picture",
      openLesson: "Open lesson",
      recordLesson: "Record lesson",
      share: "Share",
      lessons: "Lessons",
      newSession: "New session",
      help: "Help",
      forPrint: "for print",
      close: "Close",
      otherSite: "A lesson can only be opened from this site: ",
      cannotRead: ": cannot read the lesson: ",
      notDeflate: (why) => `link: the lesson in the link is not raw DEFLATE (RFC 1951): ${why}`,
      shareCopied: "The link to the lesson so far, copied:",
      shareShown: "The link to the lesson so far:",
      shareFile: "This page is a file: the link works for anyone who opens their own copy of the page " +
                 "with the #lesson= part after its address.",
      shareLong: (kb) => `The link is ${kb} KB long, too long for many chat programs: ` +
                         "for this lesson a file (Record lesson) is the better way.",
      picture: "The lesson's picture ",
      save: "Save",
      noWasm: "This browser cannot run WebAssembly.",
      noStreams: "This browser cannot unpack compressed data (DecompressionStream): " +
                 "the one file and lessons by link need a newer one.",
    },
    ru: {
      fullscreen: "Во весь экран",
      leaveFullscreen: "Выйти из полноэкранного режима",
      noFullscreen: "Этот браузер не умеет показывать страницу во весь экран; на телефоне или планшете " +
                    "больше всего места даёт страница, добавленная на главный экран.",
      savePicture: "Сохранить картинку",
      openLesson: "Открыть урок",
      recordLesson: "Записать урок",
      share: "Поделиться",
      lessons: "Уроки",
      newSession: "Начать заново",
      help: "Справка",
      forPrint: "для печати",
      close: "Закрыть",
      otherSite: "Урок можно открыть только с этого сайта: ",
      cannotRead: ": не удалось прочитать урок: ",
      notDeflate: (why) => `link: урок в ссылке - не raw DEFLATE (RFC 1951): ${why}`,
      shareCopied: "Ссылка на урок до этого места скопирована:",
      shareShown: "Ссылка на урок до этого места:",
      shareFile: "Эта страница открыта из файла: ссылка сработает у того, кто откроет свою копию " +
                 "страницы с частью #lesson= после её адреса.",
      shareLong: (kb) => `Ссылка длиной ${kb} КБ слишком длинна для многих программ переписки: ` +
                         "этот урок лучше передать файлом (Записать урок).",
      picture: "Картинка урока ",
      save: "Сохранить",
      noWasm: "Этот браузер не умеет запускать WebAssembly.",
      noStreams: "Этот браузер не умеет распаковывать сжатые данные (DecompressionStream): " +
                 "для файла-страницы и уроков по ссылке нужен браузер новее.",
    },
  };
  const language = (navigator.language || "en").toLowerCase().startsWith("ru") ? "ru" : "en";
  const text = TEXTS[language];
  document.documentElement.lang = language;

  const $ = (id) => document.getElementById(id);
  const frame = $("frame");
  const screen = $("screen");
  const pointerLayer = $("pointer");
  const message = $("message");
  const ended = $("ended");
  const newSessionButton = $("new-session");
  const context = screen.getContext("2d", { alpha: false });

  // What the program told us at attach time.
  let pixelsAddress = 0;
  let lessonLimit = 0;

  // Queues the program takes from when it polls.
  const pointerEvents = [];
  const commands = [];

  let pendingWake = null;
  let wakeTimer = 0;
  let framePending = false;
  let screenDirty = false;
  let firstFrameOfSession = false;
  let recordingPath = "";  // the file that records the session, as the program says
  // The fit the program worked out (pc::FitScreen), its words as FitWord
  // names them, in device pixels of the viewport.
  const FIT = { pictureX: 2, pictureY: 3, pictureW: 4, pictureH: 5, barX: 6, barY: 7, barW: 8, barH: 9,
                barPlace: 10, whole: 11, share: 12, count: 13 };
  const BAR_BESIDE = 2;
  let fitWords = new Int32Array(FIT.count);
  let fitRatio = 1;  // the device pixel ratio of the fit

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

  // What the tests and the curious read: the time of the first frame, of the
  // last pointer event and the last press, since when the program has been waiting for input,
  // when the last session started and its lesson ended; how many pointer
  // events the page has seen.
  const stats = { firstFrameMs: 0, lastPointerMs: 0, lastPressMs: 0, waitingSinceMs: 0, sessionStartMs: 0, lessonDoneMs: 0,
                  pointerEvents: 0 };
  window.equipotPage = stats;

  // The program goes on: with input, or (timedOut) after its wait's timer,
  // when it only looks again and waits on. Input makes the page busy even
  // when the program is not waiting: it waits again only once it has taken
  // everything queued.
  function wake(timedOut) {
    if (timedOut !== true) document.body.dataset.input = "busy";
    if (!pendingWake) return;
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
    const picture = Module._equipot_draw_screen();
    const [x, y, w, h] = drawnRect();
    const pw = fitWords[FIT.pictureW], ph = fitWords[FIT.pictureH];
    if (w > 0) {
      const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, picture, pw * ph * 4);
      context.putImageData(new ImageData(pixels, pw, ph), 0, 0, x, y, w, h);
    }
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

  // What the program's last drawing touched: x, y, w, h in device pixels.
  function drawnRect() {
    const at = Module._equipot_drawn() >> 2;
    return Array.from(Module.HEAP32.subarray(at, at + 4));
  }

  // The arrow, drawn by the program at device resolution through the same
  // mapping as the screen, on its own layer over the canvas.
  function placePointer() {
    const p = pointerShown;
    const show = pixelsAddress !== 0 && p.visible && (p.scripted || pointerInside);
    pointerLayer.style.visibility = show ? "visible" : "hidden";
    if (!show) return;
    const arrow = Module._equipot_draw_arrow(p.x, p.y);
    const [x, y, w, h] = drawnRect();
    if (w <= 0) {
      pointerLayer.style.visibility = "hidden";
      return;
    }
    if (pointerLayer.width !== w || pointerLayer.height !== h) {
      pointerLayer.width = w;
      pointerLayer.height = h;
    }
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, arrow, w * h * 4);
    pointerLayer.getContext("2d").putImageData(new ImageData(pixels, w, h), 0, 0);
    pointerLayer.style.width = `${w / fitRatio}px`;
    pointerLayer.style.height = `${h / fitRatio}px`;
    pointerLayer.style.transform = `translate(${(x - fitWords[FIT.pictureX]) / fitRatio}px, ` +
                                   `${(y - fitWords[FIT.pictureY]) / fitRatio}px)`;
  }

  // The workbench as large as the viewport allows, with the bar beside or
  // below it, whichever leaves the larger picture (pc::FitScreen); the
  // canvas holds the picture's device pixels, so the browser scales nothing.
  function fit() {
    if (printing) return;
    const below = $("below");
    const viewport = document.documentElement;
    const width = viewport.clientWidth, height = viewport.clientHeight;
    if (!pixelsAddress) {
      below.className = "below";
      return;
    }
    const dpr = window.devicePixelRatio || 1;
    viewport.style.fontSize = `${Module._equipot_bar_text_px(height)}px`;
    // What the bar needs in each place.
    below.className = "below";
    below.style.width = `${width}px`;
    below.style.height = "";
    const underneath = below.offsetHeight;
    below.className = "beside";
    below.style.width = "";
    const beside = below.offsetWidth;
    const at = Module._equipot_fit(width, height, dpr, underneath, beside) >> 2;
    fitWords = Int32Array.from(Module.HEAP32.subarray(at, at + FIT.count));
    fitRatio = dpr;
    const f = fitWords;
    const css = (v) => `${v / dpr}px`;
    below.className = f[FIT.barPlace] === BAR_BESIDE ? "beside" : "below";
    Object.assign(below.style, { left: css(f[FIT.barX]), top: css(f[FIT.barY]), width: css(f[FIT.barW]),
                                 height: f[FIT.barPlace] === BAR_BESIDE ? css(f[FIT.barH]) : "" });
    Object.assign(frame.style, { left: css(f[FIT.pictureX]), top: css(f[FIT.pictureY]), width: css(f[FIT.pictureW]),
                                 height: css(f[FIT.pictureH]) });
    screen.style.width = css(f[FIT.pictureW]);
    screen.style.height = css(f[FIT.pictureH]);
    document.body.dataset.fit = `${f[FIT.pictureW]}x${f[FIT.pictureH]}`;
    drawAll(f);
    placePointer();
  }

  function drawAll(f) {
    if (screen.width !== f[FIT.pictureW] || screen.height !== f[FIT.pictureH]) {
      screen.width = f[FIT.pictureW];
      screen.height = f[FIT.pictureH];
    }
    screenDirty = true;
    paint();
  }

  // Printed, the canvas holds the screen at PRINT_SCALE device pixels per
  // screen pixel (nearest neighbour, about 250 dpi on A4), which the print
  // stylesheet makes as large as the page allows; the page's own fit comes
  // back afterwards.
  const PRINT_SCALE = 4;
  let printing = false;
  window.addEventListener("beforeprint", () => {
    if (!pixelsAddress) return;
    printing = true;
    const at = Module._equipot_fit(640 * PRINT_SCALE, 480 * PRINT_SCALE, 1, 0, 0) >> 2;
    fitWords = Int32Array.from(Module.HEAP32.subarray(at, at + FIT.count));
    drawAll(fitWords);
  });
  window.addEventListener("afterprint", () => {
    printing = false;
    fit();
  });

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

  // The screen pixel a pointer or touch is over, by the fit's mapping.
  function screenPosition(e) {
    const at = Module._equipot_point_at(e.clientX, e.clientY, fitRatio);
    return { x: (at & 0xffff) - 32768, y: (at >>> 16) - 32768 };
  }

  // Every pointer event says where the pointer is and which buttons are
  // held; mouse, pen and touch alike (a touch or a pen tip is the left one).
  function onPointer(e) {
    if (!pixelsAddress) return;
    if (e.pointerType === "touch") {
      onTouch(e);
      return;
    }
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
    if (e.type === "pointerdown") stats.lastPressMs = stats.lastPointerMs;
    ++stats.pointerEvents;
    if (e.type === "pointerdown" || e.type === "pointerup") e.preventDefault();
    wake();
  }

  // A touch's press is held until it is known to be a tap (the left button)
  // or a long press (the right one: at least LONG_PRESS_MS between the
  // events' time stamps, never further than LONG_PRESS_SLOP_PX from where it
  // began); moved further, it is the left button dragged. A second finger
  // drops it: a pinch places nothing.
  const LONG_PRESS_MS = 500;
  const LONG_PRESS_SLOP_PX = 8;
  const touch = { fingers: new Set(), held: null, dragging: false, dropped: false };

  function touchEvents(list) {
    pointerEvents.push(...list);
    stats.lastPointerMs = performance.now();
    wake();
  }

  function onTouch(e) {
    ++stats.pointerEvents;
    if (e.type === "pointerdown") touch.fingers.add(e.pointerId);
    const lifted = e.type === "pointerup" || e.type === "pointercancel";
    if (lifted) touch.fingers.delete(e.pointerId);
    if (e.type === "pointerdown" || e.type === "pointerup") e.preventDefault();
    if (touch.fingers.size > 1 || e.type === "pointercancel" || (!e.isPrimary && e.type === "pointerdown")) {
      touch.held = null;
      if (touch.dragging) {
        const { x, y } = screenPosition(e);
        touchEvents([[EVENT_UP, x, y, 0]]);
      }
      touch.dragging = false;
      touch.dropped = touch.fingers.size > 0;
      return;
    }
    if (touch.dropped || !e.isPrimary) {
      if (touch.fingers.size === 0) touch.dropped = false;
      return;
    }
    const { x, y } = screenPosition(e);
    if (e.type === "pointerdown") {
      touch.held = { clientX: e.clientX, clientY: e.clientY, time: e.timeStamp };
      stats.lastPressMs = performance.now();
      return;
    }
    const h = touch.held;
    if (h && Math.hypot(e.clientX - h.clientX, e.clientY - h.clientY) > LONG_PRESS_SLOP_PX) {
      const start = screenPosition(h);
      touch.held = null;
      touch.dragging = true;
      touchEvents([[EVENT_MOVE, start.x, start.y, 0], [EVENT_DOWN, start.x, start.y, 0]]);
    }
    if (touch.dragging) {
      touchEvents(e.type === "pointerup" ? [[EVENT_MOVE, x, y, 0], [EVENT_UP, x, y, 0]] : [[EVENT_MOVE, x, y, 0]]);
      if (e.type === "pointerup") touch.dragging = false;
      return;
    }
    if (e.type === "pointerup" && h) {
      touch.held = null;
      const start = screenPosition(h);
      const button = e.timeStamp - h.time >= LONG_PRESS_MS ? 1 : 0;
      touchEvents([[EVENT_MOVE, start.x, start.y, 0], [EVENT_DOWN, start.x, start.y, button], [EVENT_UP, start.x, start.y, button]]);
    }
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

  function fullscreenShown() {
    return Boolean(document.fullscreenElement || document.webkitFullscreenElement);
  }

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

  // Only ever after the visitor asked for it (a button of the bar, a Save
  // under the screen).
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

  // A new session, with the lesson the program's reader holds or none.
  function newSession(withLesson, pace) {
    if (!withLesson) {
      ++readGeneration;  // a lesson still being read is given up
      if (Module._equipot_lesson_abandon) Module._equipot_lesson_abandon();
    }
    setMessage("");
    document.body.dataset.lesson = withLesson ? "loading" : "";
    command({ kind: 2, lesson: withLesson, pace });
  }

  function lessonFailed(line) {
    setMessage(line);
    document.body.dataset.lesson = "error";
  }

  // --- the site's files ----------------------------------------------------

  // The one file holds the site's files, each raw DEFLATE in base64.
  const embedded = (() => {
    const e = $("equipot-files");
    return e ? JSON.parse(e.textContent) : null;
  })();

  function base64Bytes(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }

  async function collect(chunks) {
    const parts = [];
    let size = 0;
    for await (const part of chunks) {
      parts.push(part);
      size += part.length;
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  // A file of the site, as pieces: from the one file or over the network.
  async function* siteFile(name) {
    if (embedded) {
      if (!(name in embedded)) throw new Error(`${name}: not in this file`);
      yield* inflated(base64Bytes(embedded[name]));
      return;
    }
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    yield* pieces(response.body);
  }

  // --- reading lessons -------------------------------------------------------

  // The pieces of a stream; the stream is cancelled when the reading stops.
  async function* pieces(stream) {
    const reader = stream.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return;
        yield value;
      }
    } finally {
      reader.cancel().catch(() => {});
    }
  }

  // Raw DEFLATE inflated by the browser, a slice at a time: a slice is
  // written only when the reader has taken what the last one made.
  async function* inflated(bytes) {
    const stream = new DecompressionStream("deflate-raw");
    const writer = stream.writable.getWriter();
    const writing = (async () => {
      for (let at = 0; at < bytes.length; at += INFLATE_SLICE) {
        await writer.ready;
        await writer.write(bytes.subarray(at, at + INFLATE_SLICE));
      }
      await writer.close();
    })();
    writing.catch(() => {});  // the reading side sees the same fault
    try {
      yield* pieces(stream.readable);
      await writing;
    } finally {
      writer.abort().catch(() => {});
    }
  }

  let readGeneration = 0;

  // Feeds a lesson's pieces to the program's script reader, which stops at
  // its first fault or limit; then a new session plays it (or shows why
  // not). failure(e) says why the pieces could not be had.
  async function readLesson(name, chunks, paceMs, failure) {
    const generation = ++readGeneration;
    document.body.dataset.lesson = "loading";
    const size = lengthBytesUTF8(name) + 1;
    const namePtr = Module._malloc(size);
    stringToUTF8(name, namePtr, size);
    const buffer = Module._equipot_lesson_begin(namePtr);
    Module._free(namePtr);
    const room = Module._equipot_lesson_chunk();
    try {
      reading: for await (const chunk of chunks) {
        if (generation !== readGeneration) return;
        for (let at = 0; at < chunk.length; at += room) {
          const piece = chunk.subarray(at, at + room);
          Module.HEAPU8.set(piece, buffer);
          if (!Module._equipot_lesson_feed(piece.length)) break reading;
        }
      }
    } catch (e) {
      if (generation !== readGeneration) return;
      Module._equipot_lesson_abandon();
      newSession(false, paceMs);
      lessonFailed(failure(e));
      return;
    }
    if (generation === readGeneration) newSession(true, paceMs);
  }

  function lessonName(url) {
    const last = url.pathname.split("/").pop();
    try {
      return decodeURIComponent(last) || "lesson.txt";
    } catch (e) {
      return last || "lesson.txt";
    }
  }

  function pace(params) {
    const value = params.get("pace");
    return value !== null && /^\d{1,7}$/.test(value) ? Number(value) : DEFAULT_PACE_MS;
  }

  // ?lesson=URL[&pace=MS]: a lesson from the page's own site.
  async function lessonFromSite(link, paceMs) {
    let url;
    try {
      url = new URL(link, location.href);
    } catch (e) {
      url = null;
    }
    if (!url || url.origin !== location.origin || url.protocol === "file:") {
      newSession(false, paceMs);
      lessonFailed(text.otherSite + link);
      return;
    }
    const name = lessonName(url);
    async function* body() {
      const response = await fetch(url.href, { credentials: "same-origin", cache: "no-cache" });
      if (new URL(response.url || url.href).origin !== location.origin) throw new Error(text.otherSite + link);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      yield* pieces(response.body);
    }
    await readLesson(name, body(), paceMs, (e) => name + text.cannotRead + e.message);
  }

  // #lesson=DATA[&pace=MS]: the lesson in the link itself. The program reads
  // the link; the browser inflates it.
  async function lessonFromFragment(fragment, paceMs) {
    const size = lengthBytesUTF8(fragment) + 1;
    const textPtr = Module._malloc(size);
    stringToUTF8(fragment, textPtr, size);
    const found = Module._equipot_link_open(textPtr);
    Module._free(textPtr);
    if (found < 0) return false;
    if (found === 0) {
      const why = UTF8ToString(Module._equipot_link_error());
      Module._equipot_link_close();
      newSession(false, paceMs);
      lessonFailed(`link: ${why}`);
      return true;
    }
    const data = Module._equipot_link_data();
    const deflated = Module.HEAPU8.slice(data, data + Module._equipot_link_size());
    const linkPace = Module._equipot_link_pace();
    Module._equipot_link_close();
    if (typeof DecompressionStream !== "function") {
      newSession(false, paceMs);
      lessonFailed(text.noStreams);
      return true;
    }
    await readLesson("link", inflated(deflated), linkPace >= 0 ? linkPace : paceMs, (e) => text.notDeflate(e.message));
    return true;
  }

  // The session so far as a replay script: the lesson's actions played, then
  // what the pointer did. Nothing before the first session.
  function recordedSoFar() {
    try {
      return Module.FS.readFile(recordingPath);
    } catch (e) {
      return null;
    }
  }

  async function share() {
    const recorded = recordedSoFar();
    if (!recorded) return;
    const deflated = await collect(pieces(new Blob([recorded]).stream().pipeThrough(new CompressionStream("deflate-raw"))));
    const data = Module._malloc(Math.max(1, deflated.length));
    Module.HEAPU8.set(deflated, data);
    const fragmentPtr = Module._equipot_link_fragment(data, deflated.length);
    Module._free(data);
    const fragment = UTF8ToString(fragmentPtr);
    Module._free(fragmentPtr);
    const link = location.href.split("#")[0] + fragment;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {
      copied = false;
    }
    const notes = [];
    if (location.protocol === "file:") notes.push(text.shareFile);
    if (link.length > LONG_LINK) notes.push(text.shareLong(Math.ceil(link.length / 1024)));
    $("share-text").textContent = copied ? text.shareCopied : text.shareShown;
    const field = $("share-link");
    field.value = link;
    $("share-notes").textContent = notes.join("\n");
    $("share").hidden = false;
    field.focus();
    field.select();
    fit();
    document.body.dataset.share = String(++shareCount);
  }
  let shareCount = 0;

  // A lesson's picture, on offer under the screen until the visitor saves it.
  const offers = [];
  function offerPicture(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
    const row = document.createElement("div");
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.textContent = text.save;
    row.append(text.picture + name + " ", a);
    $("offers").append(row);
    offers.push({ row, url });
    while (offers.length > MOST_OFFERS) {
      const old = offers.shift();
      old.row.remove();
      URL.revokeObjectURL(old.url);
    }
    document.body.dataset.offers = String(offers.length);
    fit();
  }
  function withdrawOffers() {
    for (const o of offers.splice(0)) {
      o.row.remove();
      URL.revokeObjectURL(o.url);
    }
    delete document.body.dataset.offers;
  }

  // The shipped lessons, by the titles their first lines give.
  async function setUpLessons(params) {
    const list = $("lessons");
    let index = [];
    try {
      index = JSON.parse(new TextDecoder().decode(await collect(siteFile("lessons/index.json"))));
    } catch (e) {
      index = [];
    }
    const heading = document.createElement("option");
    heading.textContent = text.lessons;
    heading.value = "";
    list.append(heading);
    for (const lesson of index) {
      const option = document.createElement("option");
      option.textContent = lesson.title[language] || lesson.title.en;
      option.value = lesson.file;
      list.append(option);
    }
    list.hidden = index.length === 0;
    list.addEventListener("change", () => {
      const file = list.value;
      list.value = "";
      if (!file) return;
      readLesson(file, siteFile(`lessons/${file}`), pace(params), (e) => file + text.cannotRead + e.message);
    });
    document.body.dataset.lessons = String(index.length);
    fit();
  }

  function setUpBar(params) {
    const labels = {
      "fullscreen": text.fullscreen,
      "save-picture": text.savePicture,
      "open-lesson": text.openLesson,
      "record-lesson": text.recordLesson,
      "share-lesson": text.share,
      "new-session": text.newSession,
      "help-open": text.help,
      "help-close": text.close,
    };
    for (const [id, label] of Object.entries(labels)) $(id).textContent = label;
    // The whole page goes full screen, so that the bar (with the way back)
    // and the messages stay in view on a tablet with no Esc key.
    const fullscreenButton = $("fullscreen");
    fullscreenButton.addEventListener("click", () => {
      const page = document.documentElement;
      const request = page.requestFullscreen || page.webkitRequestFullscreen;
      if (fullscreenShown()) {
        (document.exitFullscreen || document.webkitExitFullscreen).call(document);
      } else if (request) {
        Promise.resolve(request.call(page)).catch((e) => setMessage(`${text.noFullscreen} (${e.message})`));
      } else {
        setMessage(text.noFullscreen);
      }
    });
    const fullscreenChanged = () => {
      fullscreenButton.textContent = fullscreenShown() ? text.leaveFullscreen : text.fullscreen;
      document.body.dataset.fullscreen = fullscreenShown() ? "yes" : "no";
      fit();
    };
    document.addEventListener("fullscreenchange", fullscreenChanged);
    document.addEventListener("webkitfullscreenchange", fullscreenChanged);
    // The exact screen, or larger for print (whole factors, nearest neighbour).
    const scales = $("picture-scale");
    for (const s of [1, 2, 4]) {
      const option = document.createElement("option");
      option.value = String(s);
      option.textContent = s === 1 ? "640×480" : `${s}× ${640 * s}×${480 * s} ${text.forPrint}`;
      scales.append(option);
    }
    $("save-picture").addEventListener("click", () => command({ kind: 1, scale: Number(scales.value) }));
    $("record-lesson").addEventListener("click", () => {
      const recorded = recordedSoFar();
      if (recorded) download(recorded, stampName("equipot-lesson", "txt"), "text/plain");
    });
    $("share-lesson").addEventListener("click", () => share());
    const picker = $("lesson-file");
    $("open-lesson").addEventListener("click", () => picker.click());
    picker.addEventListener("change", () => {
      const file = picker.files[0];
      picker.value = "";
      if (!file) return;
      readLesson(file.name, pieces(file.slice(0, lessonLimit).stream()), pace(params),
                 (e) => file.name + text.cannotRead + e.message);
    });
    newSessionButton.addEventListener("click", () => newSession(false, pace(params)));
    setUpHelp();
    setUpLessons(params);
  }

  // The workbench's rules (help.html) over the screen, in the page's
  // language, never part of the fit: from the site as a file, from the one
  // file as the text it holds.
  function setUpHelp() {
    const panel = $("help"), helpFrame = $("help-frame");
    let loaded = false;
    const show = (open) => {
      panel.hidden = !open;
      document.body.dataset.help = open ? "open" : "closed";
    };
    $("help-open").addEventListener("click", async () => {
      show(panel.hidden);
      if (loaded || panel.hidden) return;
      loaded = true;
      if (!embedded) {
        helpFrame.src = `help.html#${language}`;
        return;
      }
      helpFrame.addEventListener("load", () => { helpFrame.contentWindow.location.hash = language; }, { once: true });
      helpFrame.srcdoc = new TextDecoder().decode(await collect(siteFile("help.html")));
    });
    $("help-close").addEventListener("click", () => show(false));
    document.addEventListener("keydown", (e) => {
      if (e.key === "Escape" && !panel.hidden) show(false);
    });
  }

  // What the address asks for: a lesson in the fragment, a lesson of the
  // site in the query, or a live session.
  async function startFromAddress(params) {
    if (await lessonFromFragment(location.hash, pace(params))) return;
    const link = params.get("lesson");
    if (link !== null) lessonFromSite(link, pace(params));
    else newSession(false, pace(params));
  }

  // --- the calls the program makes ---------------------------------------

  const bridge = {
    attach(pixels, limit) {
      pixelsAddress = pixels;
      lessonLimit = limit;
      fit();
      const params = new URLSearchParams(location.search);
      setUpBar(params);
      startFromAddress(params);
      // A link pasted after the open page's address plays at once.
      window.addEventListener("hashchange", () => lessonFromFragment(location.hash, pace(params)));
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
      // What the program drew is on the screen before the page says it waits.
      if (screenDirty) paint();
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
    takeCommand(paceOut, lessonOut, scaleOut) {
      const c = commands.shift();
      if (!c) return 0;
      Module.HEAP32[paceOut >> 2] = c.pace || 0;
      Module.HEAP32[lessonOut >> 2] = c.lesson ? 1 : 0;
      Module.HEAP32[scaleOut >> 2] = c.scale || 1;
      return c.kind;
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
    offerPicture(path, name) {
      offerPicture(Module.FS.readFile(path), name);
    },
    sessionStarted(recording) {
      recordingPath = recording;
      newSessionButton.hidden = true;
      firstFrameOfSession = true;
      document.body.dataset.state = "starting";
      delete document.body.dataset.reason;
      ended.textContent = "";
      delete document.body.dataset.played;
      stats.sessionStartMs = performance.now();
      withdrawOffers();
    },
    lessonDone() {
      screenDirty = true;
      paint();
      stats.lessonDoneMs = performance.now();
      document.body.dataset.lesson = "done";
    },
    // reason: the ending's name; said: its sentence in each language.
    sessionEnded(recording, reason, said) {
      recordingPath = recording;
      screenDirty = true;
      paint();
      document.body.dataset.reason = reason;
      document.body.dataset.state = "ended";
      ended.textContent = said[language];
      newSessionButton.hidden = false;
      fit();
    },
  };

  // Strings to and from the program's memory.
  function UTF8ToString(address) {
    const heap = Module.HEAPU8;
    let end = address;
    while (heap[end]) ++end;
    return new TextDecoder().decode(heap.subarray(address, end));
  }
  function lengthBytesUTF8(s) {
    return new TextEncoder().encode(s).length;
  }
  function stringToUTF8(s, address, size) {
    const bytes = new TextEncoder().encode(s);
    Module.HEAPU8.set(bytes.subarray(0, size - 1), address);
    Module.HEAPU8[address + Math.min(bytes.length, size - 1)] = 0;
  }

  // --- start -------------------------------------------------------------

  // The wasm module compiled as it arrives; a server that does not call it
  // application/wasm gets it compiled once it is all there.
  function compileProgram(name) {
    const whole = () => fetch(name).then((response) => {
      if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes));
    if (typeof WebAssembly.compileStreaming !== "function") return whole();
    return WebAssembly.compileStreaming(fetch(name)).catch(whole);
  }

  window.addEventListener("resize", fit);
  fit();
  watchPixelRatio();

  // The one file is whole as it is; the site keeps its files for offline use.
  if (!embedded && "serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});

  if (typeof WebAssembly !== "object") {
    setMessage(text.noWasm);
    return;
  }
  if (embedded && typeof DecompressionStream !== "function") {
    setMessage(text.noStreams);
    return;
  }

  // The one file hands the program its code and its wasm; the site fetches
  // and compiles its wasm as it streams in, while the resources and the
  // program's script load (index.html preloads both).
  const loading = [Promise.all(RESOURCES.map((name) => collect(siteFile(`resources/${name}`))))];
  if (embedded) loading.push(collect(siteFile("equipot.wasm")), collect(siteFile("equipot.js")));
  const compiled = embedded ? null : compileProgram("equipot.wasm");

  Promise.all(loading).then(([files, wasm, program]) => {
    window.Module = {
      equipot: bridge,
      preRun: [() => {
        const FS = window.Module.FS;
        FS.mkdir("/resources");
        RESOURCES.forEach((name, i) => FS.writeFile(`/resources/${name}`, files[i]));
      }],
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => setMessage(`equipot: ${what}`),
    };
    if (wasm) window.Module.wasmBinary = wasm;
    if (compiled) {
      window.Module.instantiateWasm = (imports, receive) => {
        compiled.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance))
          .catch((e) => setMessage(`equipot: ${e.message}`));
        return {};
      };
    }
    const script = document.createElement("script");
    if (program) script.text = new TextDecoder().decode(program);
    else script.src = "equipot.js";
    document.body.appendChild(script);
  }).catch((e) => setMessage(`equipot: ${e.message}`));
})();
