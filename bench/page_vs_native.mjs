// The page against the native program on the same machine, in one run: the
// demonstration build and the heavy lesson (bench/heavy.equipot) played in
// the page by link at pace 0, timed from dataset.lesson "playing" to "done",
// beside the whole native `--replay` process of the same lesson, with how
// much of the page's span the browser had in the program's turns (and the
// lesson played again in the open page, its module warm); the first
// frame of the site on a fresh profile (cold) and from the service worker's
// cache, and of the one file from disk; the module's size. Best of RUNS.
//
//   node bench/page_vs_native.mjs --site build-web/web --equipot build/host/equipot
//        [--runs 5] [--browser chrome|firefox]...
// Uses the puppeteer-core that tests/web/run.sh installs (npm ci there).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const { Server } = await import("../tests/web/static_server.mjs");

const args = { site: "build-web/web", equipot: "build/host/equipot", runs: "5", browser: [] };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, "");
  if (!(key in args) || i + 1 >= process.argv.length) throw new Error(`unknown or incomplete option ${process.argv[i]}`);
  if (Array.isArray(args[key])) args[key].push(process.argv[i + 1]);
  else args[key] = process.argv[i + 1];
}
const site = path.resolve(args.site);
const oneFile = path.join(path.dirname(site), "equipot.html");
// The page's parts, the program among them, beside the site.
const parts = path.join(path.dirname(site), "page");
const equipot = path.resolve(args.equipot);
const RUNS = Math.max(1, Number(args.runs));
const browsers = args.browser.length ? args.browser : ["chrome"];
const TIMEOUT_MS = 60000;

const here = path.dirname(new URL(import.meta.url).pathname);
const LESSONS = [
  ["demonstration build", "click 500 15\nclick 370 255\n"],
  ["heavy lesson", fs.readFileSync(path.join(here, "heavy.equipot"), "utf8")],
];

const work = fs.mkdtempSync(path.join(os.tmpdir(), "equipot-page-vs-native-"));

function best(values) {
  return Math.min(...values);
}
// The run of the least ms, with all it noted.
function fastestRun(runs) {
  return runs.reduce((a, b) => (b.ms < a.ms ? b : a));
}

function linkData(text) {
  return zlib.deflateRawSync(Buffer.from(text), { level: 9 }).toString("base64url");
}

// The whole native process, spawn to exit.
function nativeMs(file) {
  const t0 = performance.now();
  execFileSync(equipot, ["--replay", file], { cwd: work, timeout: TIMEOUT_MS, stdio: "inherit" });
  return performance.now() - t0;
}

// The site served as a web server serves it.
const root = fs.mkdtempSync(path.join(work, "root-"));
fs.symlinkSync(site, path.join(root, "web"));
// The harness's floor: a page of one canvas that puts a whole screen's
// picture on it in its first animation frame, beside the site's other files
// and served by the site's own worker, so that its first frame from the
// worker's cache is the browser's part of the site's.
const FLOOR_PAGE = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>floor</title></head>
<body data-state="loading"><canvas width="640" height="480"></canvas>
<script>
performance.mark("equipot:page-script");
window.equipotPage = { firstFrameMs: 0 };
const context = document.querySelector("canvas").getContext("2d", { alpha: false });
const picture = new ImageData(640, 480);
new Uint32Array(picture.data.buffer).fill(0xffaa0000);
requestAnimationFrame(() => {
  context.putImageData(picture, 0, 0);
  window.equipotPage.firstFrameMs = performance.now();
  performance.mark("equipot:first-frame");
  document.body.dataset.state = "running";
});
window.addEventListener("load", () => navigator.serviceWorker.register("sw.js"), { once: true });
</script></body></html>
`;
const floor = path.join(root, "floor");
fs.mkdirSync(floor);
for (const name of fs.readdirSync(site)) {
  if (name !== "index.html") fs.symlinkSync(path.join(site, name), path.join(floor, name));
}
fs.writeFileSync(path.join(floor, "index.html"), FLOOR_PAGE);
const server = new Server(root);
await server.start();
const siteUrl = server.url("web/index.html");
const floorUrl = server.url("floor/index.html");

async function launch(kind) {
  const profile = fs.mkdtempSync(path.join(work, `profile-${kind}-`));
  if (kind === "chrome") {
    const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
    if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
    try {
      const shm = fs.statfsSync("/dev/shm");
      if (shm.bsize * shm.blocks < 512 << 20) flags.push("--disable-dev-shm-usage");
    } catch {
      // no /dev/shm
    }
    return puppeteer.launch({ browser: "chrome", executablePath: process.env.EQUIPOT_CHROMIUM || "/usr/bin/chromium",
                              headless: true, args: flags });
  }
  return puppeteer.launch({ browser: "firefox", executablePath: process.env.EQUIPOT_FIREFOX || "/usr/bin/firefox-esr",
                            headless: true, userDataDir: profile });
}

// A page that notes when dataset.lesson turns "playing" and "done", and each
// turn the program hands the browser (a yield or a wait of page.js's bridge):
// when the program gave the thread back and when it got it again.
async function lessonPage(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.equipotBench = {};
    window.equipotTurns = [];
    new MutationObserver(() => {
      const lesson = document.body && document.body.dataset.lesson;
      if (lesson && !(lesson in window.equipotBench)) window.equipotBench[lesson] = performance.now();
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-lesson"] });
    let module;
    Object.defineProperty(window, "Module", {
      configurable: true,
      get: () => module,
      set: (m) => {
        module = m;
        const bridge = m && m.equipot;
        if (!bridge || bridge.benchTimed) return;
        bridge.benchTimed = true;
        for (const name of ["yieldTurn", "wait"]) {
          const call = bridge[name];
          bridge[name] = function (...args) {
            const turn = { gave: performance.now(), got: Infinity };
            window.equipotTurns.push(turn);
            const wakeUp = args[args.length - 1];
            args[args.length - 1] = () => {
              turn.got = performance.now();
              wakeUp();
            };
            return call.apply(this, args);
          };
        }
      },
    });
  });
  return page;
}

// From dataset.lesson "playing" to "done", as the page's observer noted them,
// and how much of it the browser had (the program's turns): in all, the
// first turn, and how many. The observer sees "playing" as the program first
// gives the thread back, so the first turn starts the span.
async function played(page, kind, name) {
  const { t, turns, firstFrameMs } = await page.evaluate(() => ({
    t: window.equipotBench, turns: window.equipotTurns, firstFrameMs: window.equipotPage.firstFrameMs }));
  if (!("done" in t) || !("playing" in t)) throw new Error(`${kind}: ${name} did not play to its end`);
  const within = turns.filter((turn) => turn.gave >= t.playing - 1 && turn.gave < t.done)
    .map((turn) => Math.min(turn.got, t.done) - Math.max(turn.gave, t.playing));
  return { ms: t.done - t.playing, browserMs: within.reduce((a, b) => a + b, 0), firstTurnMs: within[0] || 0,
           turns: within.length, firstFrameInSpan: firstFrameMs >= t.playing };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The first frame after navigation start, and the marks on the way there:
// the navigation's (the worker's start, the response's start and end, the
// document interactive) and the page's own (equipot:...).
async function firstFrame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.state === "running", { timeout: TIMEOUT_MS, polling: 10 });
  return page.evaluate(() => {
    const n = performance.getEntriesByType("navigation")[0] || {};
    const marks = [["worker", n.workerStart], ["response", n.responseStart], ["response end", n.responseEnd],
                   ...performance.getEntriesByType("mark").filter((m) => m.name.startsWith("equipot:"))
                     .map((m) => [m.name.slice("equipot:".length), m.startTime]),
                   ["interactive", n.domInteractive]];
    return { ms: window.equipotPage.firstFrameMs, marks: marks.filter(([, t]) => t > 0).sort((a, b) => a[1] - b[1]) };
  });
}

// The fastest of the runs and where its time went, and the median, which
// a busy machine moves less than the fastest.
function firstFrameRows(name, runs) {
  const fastest = fastestRun(runs);
  row(name, fastest.ms);
  row("  of it, at (ms after navigation start)", fastest.marks.map(([what, t]) => `${what} ${t.toFixed(0)}`).join(", "), "");
  row("  median of the runs", median(runs.map((r) => r.ms)));
}

const rows = [];
function row(name, value, unit = "ms") {
  rows.push([name, value, unit]);
  console.log(`${name.padEnd(58)} ${typeof value === "number" ? value.toFixed(1) : value} ${unit}`);
}

// The machine's load beside the figures: a busy machine slows the page's
// first, unoptimised code most.
function load(when) {
  const [one, five] = os.loadavg();
  row(`load average ${when} (1 min, 5 min; ${os.cpus().length} cores)`, `${one.toFixed(1)}, ${five.toFixed(1)}`, "");
}

try {
  load("at the start");
  const wasm = fs.readFileSync(path.join(parts, "equipot.wasm"));
  row("equipot.wasm", wasm.length / 1024, "KB");
  row("equipot.wasm gzipped", zlib.gzipSync(wasm, { level: 9 }).length / 1024, "KB");
  row("equipot.js", fs.statSync(path.join(parts, "equipot.js")).size / 1024, "KB");
  row("the site's page (index.html, the program inside)", fs.statSync(path.join(site, "index.html")).size / 1024, "KB");
  row("the one file", fs.statSync(oneFile).size / 1024, "KB");

  const files = LESSONS.map(([name, text], i) => {
    const file = path.join(work, `lesson-${i}.equipot`);
    fs.writeFileSync(file, text);
    return file;
  });
  const native = LESSONS.map(() => []);
  const inPage = Object.fromEntries(browsers.map((kind) => [kind, LESSONS.map(() => [])]));
  const again = Object.fromEntries(browsers.map((kind) => [kind, LESSONS.map(() => [])]));
  const opened = Object.fromEntries(browsers.map((kind) => [kind, LESSONS.map(() => [])]));
  const launched = {};
  for (const kind of browsers) {
    launched[kind] = await launch(kind);
    launched[kind].page = await lessonPage(launched[kind]);
    await firstFrame(launched[kind].page, siteUrl);  // the first load compiles and caches
  }
  // Native and page runs interleaved, so both meet the same machine.
  for (let run = 0; run < RUNS; ++run) {
    for (let i = 0; i < LESSONS.length; ++i) {
      native[i].push(nativeMs(files[i]));
      for (const kind of browsers) {
        const page = launched[kind].page;
        await page.goto("about:blank");
        await page.goto(`${siteUrl}?pace=0#lesson=${linkData(LESSONS[i][1])}`);
        await page.waitForFunction(() => ["done", "error"].includes(document.body.dataset.lesson), { timeout: TIMEOUT_MS, polling: 10 });
        inPage[kind][i].push(await played(page, kind, LESSONS[i][0]));
        // The same lesson again in the open page: its module compiled and
        // run once already.
        await page.evaluate((fragment) => {
          window.equipotBench = {};
          window.equipotTurns = [];
          location.hash = fragment;
        }, `lesson=${linkData(LESSONS[i][1])}&pace=0`);
        await page.waitForFunction(() => window.equipotBench.done || window.equipotBench.error, { timeout: TIMEOUT_MS, polling: 10 });
        again[kind][i].push(await played(page, kind, LESSONS[i][0]));
        // By link in a page opened without one: the page's first frame is on
        // the screen and the program waits for input, the lesson's code not
        // yet run.
        await page.goto("about:blank");
        await page.goto(siteUrl);
        await page.waitForFunction(() => document.body.dataset.input === "waiting", { timeout: TIMEOUT_MS, polling: 10 });
        await page.evaluate((fragment) => new Promise((resolve) => {
          requestAnimationFrame(() => requestAnimationFrame(() => {
            window.equipotBench = {};
            window.equipotTurns = [];
            location.hash = fragment;
            resolve();
          }));
        }), `lesson=${linkData(LESSONS[i][1])}&pace=0`);
        await page.waitForFunction(() => window.equipotBench.done || window.equipotBench.error, { timeout: TIMEOUT_MS, polling: 10 });
        opened[kind][i].push(await played(page, kind, LESSONS[i][0]));
      }
    }
  }
  for (let i = 0; i < LESSONS.length; ++i) {
    const n = best(native[i]);
    row(`native --replay, ${LESSONS[i][0]} (whole process)`, n);
    row(`native --replay, ${LESSONS[i][0]}, median of the runs`, median(native[i]));
    for (const kind of browsers) {
      const fastest = fastestRun(inPage[kind][i]);
      const p = fastest.ms;
      row(`${kind}: page, ${LESSONS[i][0]} (playing to done)`, p);
      row(`${kind}: page / native, ${LESSONS[i][0]}`, p / n, "×");
      row(`${kind}:   of it the browser's turns (first, all; how many)`,
          `${fastest.firstTurnMs.toFixed(1)}, ${fastest.browserMs.toFixed(1)}; ${fastest.turns}`, "ms");
      // The rest is the program's: the lesson's work, and the page's first
      // frame, when it falls in the span, is the browser's first turn.
      row(`${kind}:   of it the program's (the rest), and / native`,
          `${(p - fastest.browserMs).toFixed(1)} ms, ${((p - fastest.browserMs) / n).toFixed(1)}`, "×");
      row(`${kind}:   the page's first frame in the span (of the runs)`,
          `${inPage[kind][i].filter((r) => r.firstFrameInSpan).length} of ${inPage[kind][i].length}`, "");
      row(`${kind}: page, ${LESSONS[i][0]}, median of the runs`, median(inPage[kind][i].map((r) => r.ms)));
      row(`${kind}: page, ${LESSONS[i][0]} again in the open page`, best(again[kind][i].map((r) => r.ms)));
      const first = best(opened[kind][i].map((r) => r.ms));
      row(`${kind}: page, ${LESSONS[i][0]} by link in a page open without one, and / native`,
          `${first.toFixed(1)} ms, ${(first / n).toFixed(1)}`, "×");
    }
  }

  for (const kind of browsers) {
    // A tab of its own: the lesson page's hooks run in every document it opens.
    const page = await launched[kind].newPage();
    // From the service worker's cache: the worker holds the page once it has
    // taken it and filled its cache; the floor's the same way, just after.
    const fromCache = async (url) => {
      await page.goto(url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: TIMEOUT_MS });
      await page.waitForFunction(() => caches.keys().then((k) => k.length > 0), { timeout: TIMEOUT_MS });
      const runs = [];
      for (let run = 0; run < RUNS; ++run) {
        await page.goto("about:blank");
        runs.push(await firstFrame(page, url));
      }
      return runs;
    };
    const cached = await fromCache(siteUrl);
    const floorRuns = await fromCache(floorUrl);
    const fromDisk = [];
    for (let run = 0; run < RUNS; ++run) {
      await page.goto("about:blank");
      fromDisk.push(await firstFrame(page, `file://${oneFile}`));
    }
    await launched[kind].close();
    // Cold: a fresh profile each time, nothing cached, nothing compiled.
    const cold = [];
    for (let run = 0; run < RUNS; ++run) {
      const browser = await launch(kind);
      try {
        cold.push(await firstFrame(await browser.newPage(), siteUrl));
      } finally {
        await browser.close();
      }
    }
    firstFrameRows(`${kind}: first frame, site cold (fresh profile)`, cold);
    firstFrameRows(`${kind}: first frame, site from the service worker's cache`, cached);
    firstFrameRows(`${kind}: first frame, the floor (one canvas) from the same worker's cache`, floorRuns);
    firstFrameRows(`${kind}: first frame, the one file from disk`, fromDisk);
  }
  load("at the end");
} finally {
  await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
}
