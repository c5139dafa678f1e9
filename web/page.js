// The page around the program: wires the screen, the real pointer, the bar
// and lessons to the program, through Module.equipot, the calls that the
// program's C++ makes (web/browser.cpp), and starts the program. The same
// modules, inlined by pack.py, are the site's page, which holds the program
// and its resources in #equipot-files, and the one file (equipot.html),
// which holds every file of the site there.

import { DATA, LESSON, PLACE, RESOURCES } from "./shared.js";
import { nextTask, program, stats, wake } from "./program.js";
import { collect, heldFile, siteFile, wholeFile } from "./files.js";
import { fit, paint, paintAll, placePointer, requestPaint, setUpScreen, view } from "./screen.js";
import { setUpInput } from "./input.js";
import { download, offerPicture, setMessage, setUpBar, withdrawOffers } from "./bar.js";
import { lessonFromFragment, pace, setUpLessons, startFromAddress } from "./lessons.js";
import { language, text } from "./texts.js";

const ended = document.getElementById("ended");
const newSessionButton = document.getElementById("new-session");

// --- the calls the program makes ---------------------------------------

const bridge = {
  attach(pixels, limit) {
    performance.mark("equipot:attached");
    program.pixels = pixels;
    program.lessonLimit = limit;
    const params = new URLSearchParams(location.search);
    setUpBar();
    setUpLessons(params);
    // Once, with the bar whole.
    fit();
    startFromAddress(params);
    // A link pasted after the open page's address plays at once.
    window.addEventListener("hashchange", () => lessonFromFragment(location.hash, pace(params)));
  },
  yieldTurn(wakeUp) {
    nextTask(wakeUp);
  },
  wait(ms, wakeUp) {
    if (program.pointerEvents.length || program.commands.length) {
      nextTask(wakeUp);
      return;
    }
    program.pendingWake = wakeUp;
    program.wakeTimer = setTimeout(() => wake(true), ms);
    // What the program drew is on the screen before the page says it waits.
    if (view.screenDirty) paint();
    if (document.body.dataset.input !== "waiting") {
      stats.waitingSinceMs = performance.now();
      document.body.dataset.input = "waiting";
    }
  },
  takePointerEvent(out) {
    const e = program.pointerEvents.shift();
    if (!e) return 0;
    Module.HEAP32.set(e, out >> 2);
    return 1;
  },
  takeCommand(paceOut, lessonOut, scaleOut) {
    const c = program.commands.shift();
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
    Object.assign(view.pointer, { x, y, visible, scripted });
    placePointer();
  },
  showMessage(line) {
    if (line) setMessage(line);
  },
  offerDownload(path, name, mime) {
    download(Module.FS.readFile(path), name, mime);
  },
  offerPicture(path, name) {
    offerPicture(Module.FS.readFile(path), name);
  },
  sessionStarted(recording) {
    program.recording = recording;
    newSessionButton.hidden = true;
    view.firstFrameOfSession = true;
    document.body.dataset.state = "starting";
    delete document.body.dataset.reason;
    ended.textContent = "";
    delete document.body.dataset[DATA.played];
    stats.sessionStartMs = performance.now();
    withdrawOffers();
  },
  lessonDone() {
    paintAll();
    stats.lessonDoneMs = performance.now();
    document.body.dataset[DATA.lesson] = LESSON.done;
  },
  // reason: the ending's name; said: its sentence in each language.
  sessionEnded(recording, reason, said) {
    program.recording = recording;
    paintAll();
    document.body.dataset.reason = reason;
    document.body.dataset.state = "ended";
    ended.textContent = said[language];
    newSessionButton.hidden = false;
    fit();
  },
};

// --- start -------------------------------------------------------------

// The page's start-up is marked on the performance timeline (equipot:...),
// up to the first frame (screen.js), for the benchmark and the curious.

// The page holds the program and its resources. The wasm is inflated first,
// whole, and compiled off the page's thread while the program's script and
// the resources are inflated and the script is run: compiled as it was
// inflated, through a Response of the inflating stream, Firefox had it ready
// only after all else, the script's own inflating and running included. The
// script is gathered and decoded here, not read as a Response's text, which
// in Firefox comes about ten milliseconds later.
function loadProgram() {
  const wasm = collect(heldFile("equipot.wasm"));
  const compiled = wasm.then((bytes) => WebAssembly.compile(bytes));
  compiled.then(() => performance.mark("equipot:wasm-compiled"), () => {});  // a fault is said where it is instantiated
  const files = wasm.then(() => Promise.all(RESOURCES.map((name) => collect(siteFile(`resources/${name}`)))));
  const code = wasm.then(() => collect(heldFile("equipot.js"))).then((bytes) => new TextDecoder().decode(bytes));
  return { compiled, files, code };
}

function start() {
  performance.mark("equipot:page-script");
  document.documentElement.lang = language;
  const lacking = typeof WebAssembly !== "object" ? text.noWasm
    : typeof DecompressionStream !== "function" ? text.noStreams : "";
  // The program first: its wasm compiles while the page lays itself out.
  const loading = lacking ? null : loadProgram();
  setUpInput();
  setUpScreen();

  // The one file is whole as it is; the site keeps its files for offline use,
  // once the page has loaded: the worker's own fetches of every file, and its
  // check for a new version, wait until the page has what it needs.
  if (!wholeFile && "serviceWorker" in navigator) {
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}), { once: true });
  }
  if (lacking) {
    setMessage(lacking);
    return;
  }

  Promise.all([loading.files, loading.code]).then(([files, code]) => {
    performance.mark("equipot:files-inflated");
    window.Module = {
      equipot: bridge,
      preRun: [() => {
        const FS = window.Module.FS;
        FS.mkdir(PLACE.resources);
        RESOURCES.forEach((name, i) => FS.writeFile(`${PLACE.resources}/${name}`, files[i]));
      }],
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      onAbort: (what) => setMessage(`equipot: ${what}`),
      instantiateWasm: (imports, receive) => {
        loading.compiled.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => {
            performance.mark("equipot:instantiated");
            receive(instance);
          })
          .catch((e) => setMessage(`equipot: ${e.message}`));
        return {};
      },
    };
    const script = document.createElement("script");
    script.text = code;
    document.body.appendChild(script);
    performance.mark("equipot:program-script-run");
  }).catch((e) => setMessage(`equipot: ${e.message}`));
}

start();
