// The web edition in real browsers: Debian's chromium and firefox-esr,
// driven by puppeteer-core (Chromium over CDP, Firefox over WebDriver BiDi),
// the site served from 127.0.0.1 and the one file (equipot.html) opened from
// disk and from the server.
//
// Every picture of the page is held to the native program: the canvas's
// pixels after real pointer clicks, a touch tap, lessons (by link, from a
// file, from the site, shipped), a new session, the saved picture and a
// lesson's offered picture must equal what `equipot --replay SCRIPT
// --screenshot` makes of the same actions. Every wait is on the page's state
// (document.body.dataset, window.equipotPage), never on the clock.
//
//   node page_test.mjs --site build-web/web --one-file build-web/equipot.html \
//        --equipot build/host/equipot [--browser chrome|firefox]...
//
// The browsers are found as chromium and firefox-esr on PATH, or through
// $EQUIPOT_CHROMIUM and $EQUIPOT_FIREFOX.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import zlib from "node:zlib";

import puppeteer from "puppeteer-core";

import { Server } from "./static_server.mjs";
import { endings, fullScreen } from "./endings_test.mjs";
import { edgesAtAFractionalFactor, fillsTheScreen } from "./fit_test.mjs";
import { helpPanel } from "./help_test.mjs";
import { largerPictures } from "./picture_test.mjs";
import { printed } from "./print_test.mjs";
import { sharedValues } from "./shared_test.mjs";
import { touchAlone } from "./touch_test.mjs";

const WIDTH = 640, HEIGHT = 480;
const DEMO = [500, 15];  // демонстрация
const OK = [370, 255];  // OK on the potential keypad
const EXIT = [40, 15];  // выход
const TIMEOUT_MS = 60000;  // for anything the page does: only a hung page meets it
const SCRIPT_LIMIT = 16 << 20;

let passed = 0;
const failures = [];
function check(condition, what) {
  console.log((condition ? "ok   " : "FAIL ") + what);
  if (condition) ++passed;
  else failures.push(what);
  return condition;
}

// --- PNG files, as indexed pixels ------------------------------------------

function readPng(file) {
  const data = fs.readFileSync(file);
  if (!data.subarray(0, 8).equals(Buffer.from("\x89PNG\r\n\x1a\n", "latin1"))) throw new Error(`${file}: not a PNG file`);
  let header = null, palette = Buffer.alloc(0);
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const kind = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if ((zlib.crc32 ? zlib.crc32(data.subarray(at + 4, at + 8 + length)) : crc32(data.subarray(at + 4, at + 8 + length))) !==
        data.readUInt32BE(at + 8 + length)) throw new Error(`${file}: bad CRC in ${kind}`);
    if (kind === "IHDR") header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    else if (kind === "PLTE") palette = Buffer.from(body);
    else if (kind === "IDAT") idat.push(body);
    at += 12 + length;
  }
  const { width, height, depth, colour, interlace } = header;
  if (width !== WIDTH || height !== HEIGHT || colour !== 3 || interlace !== 0 || ![1, 2, 4, 8].includes(depth)) {
    throw new Error(`${file}: not a 640x480 indexed picture`);
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = Math.ceil((width * depth) / 8);
  const pixels = Buffer.alloc(width * height);
  let prev = Buffer.alloc(stride);
  for (let y = 0, at = 0; y < height; ++y, at += 1 + stride) {
    const kind = raw[at];
    const line = Buffer.from(raw.subarray(at + 1, at + 1 + stride));
    for (let i = 0; i < stride; ++i) {
      const a = i ? line[i - 1] : 0, b = prev[i], c = i ? prev[i - 1] : 0;
      if (kind === 1) line[i] += a;
      else if (kind === 2) line[i] += b;
      else if (kind === 3) line[i] += (a + b) >> 1;
      else if (kind === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        line[i] += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (kind !== 0) throw new Error(`${file}: unknown filter ${kind}`);
    }
    const perByte = 8 / depth, mask = (1 << depth) - 1;
    for (let x = 0; x < width; ++x) {
      const shift = 8 - depth * ((x % perByte) + 1);
      pixels[y * width + x] = (line[Math.floor(x / perByte)] >> shift) & mask;
    }
    prev = line;
  }
  return { palette, pixels };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// An indexed PNG, for looking at what the page showed.
function writePng(file, palette, pixels) {
  const chunk = (kind, body) => {
    const head = Buffer.alloc(4);
    head.writeUInt32BE(body.length);
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([Buffer.from(kind, "latin1"), body])));
    return Buffer.concat([head, Buffer.from(kind, "latin1"), body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(WIDTH, 0);
  ihdr.writeUInt32BE(HEIGHT, 4);
  ihdr[8] = 8;
  ihdr[9] = 3;
  const rows = [];
  for (let y = 0; y < HEIGHT; ++y) rows.push(Buffer.from([0]), pixels.subarray(y * WIDTH, (y + 1) * WIDTH));
  fs.writeFileSync(file, Buffer.concat([Buffer.from("\x89PNG\r\n\x1a\n", "latin1"), chunk("IHDR", ihdr), chunk("PLTE", palette),
                                        chunk("IDAT", zlib.deflateSync(Buffer.concat(rows))), chunk("IEND", Buffer.alloc(0))]));
}

function differences(a, b) {
  if (a.length !== b.length) return "different sizes";
  let count = 0, x0 = WIDTH, x1 = -1, y0 = HEIGHT, y1 = -1;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] === b[i]) continue;
    ++count;
    const x = i % WIDTH, y = Math.floor(i / WIDTH);
    x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
  }
  return count ? `${count} pixels in x ${x0}..${x1}, y ${y0}..${y1}` : "none";
}

// --- lessons by link, as the tests make them --------------------------------

function deflateRaw(text, options = {}) {
  return zlib.deflateRawSync(Buffer.from(text), options);
}
function base64url(bytes) {
  return Buffer.from(bytes).toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
function linkData(text, options) {
  return base64url(deflateRaw(text, options));
}
// DEFLATE of count copies of block, made as a stream.
async function bomb(block, count) {
  const deflate = zlib.createDeflateRaw({ level: 9 });
  const parts = [];
  deflate.on("data", (d) => parts.push(d));
  const ended = new Promise((resolve) => deflate.on("end", resolve));
  for (let i = 0; i < count; ++i) {
    if (!deflate.write(block)) await new Promise((resolve) => deflate.once("drain", resolve));
  }
  deflate.end();
  await ended;
  return Buffer.concat(parts);
}

// --- the native program ------------------------------------------------------

class Native {
  constructor(equipot, work) {
    this.equipot = equipot;
    this.work = work;
    this.count = 0;
  }

  // The screenshot that --replay makes of the script: { palette, pixels }.
  replay(script) {
    const n = ++this.count;
    const scriptFile = path.join(this.work, `native-${n}.txt`);
    const shot = path.join(this.work, `native-${n}.png`);
    fs.writeFileSync(scriptFile, script);
    execFileSync(this.equipot, ["--replay", scriptFile, "--screenshot", shot], { cwd: this.work, timeout: TIMEOUT_MS, stdio: "inherit" });
    return readPng(shot);
  }

  // The screenshot that --replay makes of a lesson's link.
  replayLink(link) {
    const shot = path.join(this.work, `native-${++this.count}.png`);
    execFileSync(this.equipot, ["--replay", link, "--screenshot", shot], { cwd: this.work, timeout: TIMEOUT_MS, stdio: "inherit" });
    return readPng(shot);
  }

  // The link that --link makes of a lesson file: "equipot.html#lesson=DATA".
  link(file) {
    return execFileSync(this.equipot, ["--link", file], { timeout: TIMEOUT_MS, encoding: "utf8" }).trim();
  }
}

// --- the browsers ----------------------------------------------------------------

function findProgram(env, names) {
  if (process.env[env]) return process.env[env];
  for (const name of names) {
    for (const dir of (process.env.PATH || "").split(":")) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // next
      }
    }
  }
  throw new Error(`${names.join(" or ")} not found: install it or set ${env}`);
}

async function startBrowser(kind, work, downloads, language = "en-US") {
  const profile = fs.mkdtempSync(path.join(work, `profile-${kind}-`));
  if (kind === "chrome") {
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, `--lang=${language}`,
                  `--accept-lang=${language}`, "--window-size=1400,1100"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root with its sandbox
    try {
      const shm = fs.statfsSync("/dev/shm");
      if (shm.bsize * shm.blocks < 512 << 20) args.push("--disable-dev-shm-usage");  // a container's small /dev/shm crashes pages
    } catch {
      // no /dev/shm
    }
    const browser = await puppeteer.launch({ browser: "chrome", executablePath: findProgram("EQUIPOT_CHROMIUM", ["chromium", "chromium-browser"]),
                                             headless: true, args, defaultViewport: { width: 1400, height: 1100 } });
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    return browser;
  }
  return puppeteer.launch({
    browser: "firefox",
    executablePath: findProgram("EQUIPOT_FIREFOX", ["firefox-esr", "firefox"]),
    headless: true,
    userDataDir: profile,
    defaultViewport: { width: 1400, height: 1100 },
    extraPrefsFirefox: {
      "intl.accept_languages": language,
      "browser.download.dir": downloads,
      "browser.download.folderList": 2,
      "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
      "browser.helperApps.neverAsk.saveToDisk": "image/png,text/plain",
      "browser.download.start_downloads_in_tmp_dir": false,
      "network.proxy.type": 0,
      "app.update.disabledForTesting": true,
      "browser.shell.checkDefaultBrowser": false,
    },
  });
}

// Files the browser saved into the folder, not counting those it is still writing.
function savedFiles(folder) {
  return fs.readdirSync(folder).filter((f) => !f.endsWith(".crdownload") && !f.endsWith(".part") && !f.startsWith("."));
}

class Page {
  constructor(kind, page, server, palette) {
    this.kind = kind;
    this.page = page;
    this.server = server;
    this.palette = palette;
  }

  async openUrl(url) {
    await this.page.goto(url);
    await this.waitFor(() => document.body.dataset.state === "running", "the first frame");
  }

  open(query = "") {
    return this.openUrl(this.server.url("web/index.html" + query));
  }

  async waitFor(condition, what, ...args) {
    try {
      await this.page.waitForFunction(condition, { timeout: TIMEOUT_MS, polling: 20 }, ...args);
      return true;
    } catch (e) {
      return check(false, `${this.kind}: in time: ${what} (${e.message.split("\n")[0]})`);
    }
  }

  data(key) {
    return this.page.evaluate((k) => document.body.dataset[k] || "", key);
  }

  message() {
    return this.page.evaluate(() => document.getElementById("message").textContent);
  }

  stats() {
    return this.page.evaluate(() => Object.assign({}, window.equipotPage));
  }

  // Until the program has taken every pointer event since `seen` and waits
  // for input with nothing left to take. The browser has dispatched the
  // events once the action that made them is over, and each event makes the
  // page busy until the program has taken it.
  async settled(seen) {
    await this.waitFor((n) => window.equipotPage.pointerEvents > n && document.body.dataset.input === "waiting", "the program waiting for input", seen);
  }

  async events() {
    return (await this.stats()).pointerEvents;
  }

  // Where screen pixel (x, y) is shown, in CSS pixels of the page: the
  // middle of the first device pixel that shows it (at a fractional factor
  // some screen pixels are one device pixel wide).
  async at(x, y) {
    const [left, top, w, h, dpr] = await this.page.evaluate(() => {
      const c = document.getElementById("screen"), b = c.getBoundingClientRect();
      return [b.left, b.top, c.width, c.height, devicePixelRatio];
    });
    return [left + (Math.ceil((x * w) / WIDTH) + 0.5) / dpr, top + (Math.ceil((y * h) / HEIGHT) + 0.5) / dpr];
  }

  async click(x, y, button = "left") {
    const seen = await this.events();
    const [cx, cy] = await this.at(x, y);
    await this.page.mouse.click(cx, cy, { button });
    await this.settled(seen);
  }

  async tap(x, y) {
    const seen = await this.events();
    const [cx, cy] = await this.at(x, y);
    // Firefox takes a touch only on whole CSS pixels.
    await this.page.touchscreen.tap(Math.floor(cx), Math.floor(cy));
    await this.settled(seen);
  }

  // The canvas's pixels as palette indices (255 where no colour fits).
  async pixels() {
    const data = await this.page.evaluate((palette) => {
      const index = new Map();
      for (let i = 0; i < 16; ++i) index.set((palette[3 * i] << 16) | (palette[3 * i + 1] << 8) | palette[3 * i + 2], i);
      // The canvas holds the picture's device pixels: screen pixel (x, y)
      // is shown from device column ceil(x * w / 640), row ceil(y * h / 480).
      const c = document.getElementById("screen"), w = c.width, h = c.height;
      const d = c.getContext("2d").getImageData(0, 0, w, h).data;
      const out = new Uint8Array(640 * 480);
      for (let y = 0; y < 480; ++y) {
        const row = Math.ceil((y * h) / 480) * w;
        for (let x = 0; x < 640; ++x) {
          const i = row + Math.ceil((x * w) / 640);
          const v = index.get((d[4 * i] << 16) | (d[4 * i + 1] << 8) | d[4 * i + 2]);
          out[y * 640 + x] = v === undefined ? 255 : v;
        }
      }
      let s = "";
      for (let i = 0; i < out.length; i += 0x8000) s += String.fromCharCode.apply(null, out.subarray(i, i + 0x8000));
      return btoa(s);
    }, [...this.palette]);
    return Buffer.from(data, "base64");
  }

  async clickElement(id) {
    await this.page.click(`#${id}`);
  }
}

// --- the checks --------------------------------------------------------------

class Run {
  constructor(kind, page, native, server, downloads, artifacts, figures) {
    Object.assign(this, { kind, page, native, server, downloads, artifacts, figures });
  }

  ok(condition, what) {
    return check(condition, `${this.kind}: ${what}`);
  }

  figure(name, value) {
    this.figures.push([`${this.kind}: ${name}`, value]);
  }

  async sameScreen(expected, what) {
    const shown = await this.page.pixels();
    const ok = this.ok(shown.equals(expected), `${what} (differences: ${differences(shown, expected)})`);
    if (!ok) {
      const name = `${this.kind}-${what}`.replace(/[^A-Za-z0-9]/g, "-").slice(0, 70);
      writePng(path.join(this.artifacts, `${name}-page.png`), this.page.palette, Buffer.from(shown.map((v) => (v === 255 ? 15 : v))));
      writePng(path.join(this.artifacts, `${name}-native.png`), this.page.palette, expected);
    }
    return ok;
  }

  async download(id, suffix, action) {
    // An empty folder: two downloads in one second have the same name.
    for (const f of fs.readdirSync(this.downloads)) fs.rmSync(path.join(this.downloads, f), { recursive: true, force: true });
    await action();
    let found = null;
    await pollUntil(() => {
      found = savedFiles(this.downloads).find((f) => f.endsWith(suffix)) || null;
      return found !== null;
    });
    if (!this.ok(found !== null, `${id}: a download ending in ${suffix}`)) return null;
    const file = path.join(this.downloads, found);
    // Saved as a whole: the browser renames its partial file when it is done.
    await pollUntil(() => fs.statSync(file).size > 0);
    return file;
  }

  async lessonEnds(url, what) {
    await this.page.openUrl(url);
    await this.page.waitFor(() => ["done", "error"].includes(document.body.dataset.lesson), what);
    return this.ok(await this.page.data("lesson") === "done", `${what}: done (${await this.page.message()})`);
  }
}

// Polls state the page or the browser's files show, until it holds.
async function pollUntil(condition) {
  const deadline = Date.now() + TIMEOUT_MS;
  while (!condition()) {
    if (Date.now() > deadline) return false;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return true;
}

// The site's page holds what its first frame needs, the bar's list of
// lessons too: until then it asks the site for nothing but its icon and its
// manifest.
async function siteAlone(run) {
  const { page } = run;
  await page.open();
  const asked = await page.page.evaluate(() => performance.getEntriesByType("resource")
    .filter((e) => e.startTime < window.equipotPage.firstFrameMs).map((e) => new URL(e.name).pathname));
  const other = asked.filter((p) => !/\/(icons\/[\w-]+\.png|manifest\.webmanifest)$/.test(p));
  run.ok(other.length === 0, `the site's first frame asks the site for nothing but the page: ${other}`);
}

async function demoByPointer(run) {
  const { page } = run;
  await page.open();
  await page.waitFor(() => document.body.dataset.input === "waiting", "the program waiting for input");
  run.figure("first frame (ms after navigation)", Math.round((await page.stats()).firstFrameMs));
  await page.click(...DEMO);
  await page.click(...OK);
  const stats = await page.stats();
  run.figure("demonstration build, OK pressed to last line (ms)", Math.round(stats.waitingSinceMs - stats.lastPressMs));
  const { pixels } = run.native.replay(`click ${DEMO}\nclick ${OK}\n`.replace(/,/g, " "));
  await run.sameScreen(pixels, "clicks on the canvas: the demonstration build as --replay draws it");
  return pixels;
}

// The mouse's middle button on a charge does nothing, its right button
// deletes the charge, as the native program's buttons do.
async function mouseButtons(run) {
  const { page } = run;
  await page.open();
  const charge = [300, 200];
  await page.click(...charge);
  await page.click(...OK);
  await page.click(...charge, "middle");
  let script = `click ${charge[0]} ${charge[1]}\nclick ${OK[0]} ${OK[1]}\nclick ${charge[0]} ${charge[1]} middle\n`;
  await run.sameScreen(run.native.replay(script).pixels, "the middle button on a charge does nothing");
  await page.click(...charge, "right");
  script += `click ${charge[0]} ${charge[1]} right\n`;
  await run.sameScreen(run.native.replay(script).pixels, "the right button deletes the charge under the pointer");
}

async function savePicture(run, expected) {
  const file = await run.download("save picture", ".png", () => run.page.clickElement("save-picture"));
  if (!file) return;
  const { palette, pixels } = readPng(file);
  run.ok(palette.equals(run.page.palette), "the saved picture has the VGA palette of --screenshot");
  run.ok(pixels.equals(expected), `the saved picture's pixels are those of --screenshot (${differences(pixels, expected)})`);
}

async function touchTap(run) {
  if (run.kind === "firefox") {
    // Its WebDriver BiDi cannot make touches on a headless Linux desktop.
    console.log("note firefox: the touch tap is checked in chromium only");
    return;
  }
  await run.page.open();
  await run.page.tap(...DEMO);
  // A tap is a move, a press and a release, one per poll, as a real pointer gives them.
  const { pixels } = run.native.replay(`move ${DEMO[0]} ${DEMO[1]}\npress left\nrelease left\n`);
  await run.sameScreen(pixels, "a touch tap on the demonstration button opens its potential keypad");
}

async function endAndNewSession(run) {
  const { page } = run;
  await page.open();
  await page.click(...DEMO);
  await page.click(...OK);
  const [ex, ey] = await page.at(...EXIT);
  await page.page.mouse.click(ex, ey);
  await page.waitFor(() => document.body.dataset.state === "ended", "the session to end");
  // The pointer comes to the exit button before it is pressed there.
  const ended = run.native.replay(`click ${DEMO[0]} ${DEMO[1]}\nclick ${OK[0]} ${OK[1]}\nmove ${EXIT[0]} ${EXIT[1]}\npress left\nrelease left\n`);
  await run.sameScreen(ended.pixels, "the exit button: the last screen stays");
  run.ok(await page.page.$eval("#new-session", (b) => !b.hidden && b.offsetWidth > 0), "the ended page offers a new session");
  // The ended session, recorded and shared, replays to its last screen.
  const file = await run.download("record lesson once ended", ".txt", () => page.clickElement("record-lesson"));
  if (file) {
    const replayed = run.native.replay(fs.readFileSync(file, "utf8")).pixels;
    run.ok(replayed.equals(ended.pixels), `Record once the session ended replays to its last screen (${differences(replayed, ended.pixels)})`);
  }
  const seen = Number(await page.data("share") || 0);
  await page.clickElement("share-lesson");
  await page.waitFor((n) => Number(document.body.dataset.share || 0) > n, "the shared link", seen);
  const shared = run.native.replayLink(await page.page.$eval("#share-link", (e) => e.value)).pixels;
  run.ok(shared.equals(ended.pixels), `Share once the session ended replays to its last screen (${differences(shared, ended.pixels)})`);
  await page.clickElement("new-session");
  await page.waitFor(() => document.body.dataset.state === "running" && document.body.dataset.input === "waiting", "the new session's first frame");
  await run.sameScreen(run.native.replay("").pixels, "the new session starts as a fresh process does");
  // Nothing of the first session's builds lives on in the second's.
  await page.click(...DEMO);
  await page.click(...OK);
  await run.sameScreen(run.native.replay(`click ${DEMO[0]} ${DEMO[1]}\nclick ${OK[0]} ${OK[1]}\n`).pixels,
                       "the new session's demonstration builds as a fresh process's does");
}

async function recordAndLesson(run, lessonsDir) {
  const { page } = run;
  await page.open();
  await page.click(300, 200);  // a charge: the keypad opens at 30
  await page.click(...OK);
  await page.click(...DEMO);
  await page.click(...OK);
  const live = await page.pixels();
  const file = await run.download("record lesson", ".txt", () => page.clickElement("record-lesson"));
  if (!file) return null;
  const recorded = fs.readFileSync(file, "utf8");
  run.ok(recorded.includes("press left") && recorded.includes("move "), "the recorded lesson holds moves and presses");
  const replayed = run.native.replay(recorded).pixels;
  run.ok(replayed.equals(live), `the recorded lesson replays natively to the page's screen (${differences(replayed, live)})`);
  const name = `recorded-${run.kind}.txt`;
  fs.copyFileSync(file, path.join(lessonsDir, name));

  if (await run.lessonEnds(run.server.url(`web/index.html?lesson=../lessons/${name}&pace=0`), "the recorded lesson from the site")) {
    await run.sameScreen(replayed, "the lesson from the site ends on the native replay's last screen");
  }

  // The same lesson from a file, through the bar's file picker.
  await page.open("?pace=0");
  const picker = await page.page.$("#lesson-file");
  await picker.uploadFile(path.resolve(file));
  await page.waitFor(() => ["done", "error"].includes(document.body.dataset.lesson), "the lesson from a file to end");
  run.ok(await page.data("lesson") === "done", "the lesson from a file ends: done");
  await run.sameScreen(replayed, "the lesson opened from a file ends on the native replay's last screen");
  return recorded;
}

// Share: the link to the session so far replays natively to the page's
// screen, and plays in a fresh page to the same.
async function share(run) {
  const { page } = run;
  await page.open();
  await page.click(300, 200);
  await page.click(...OK);
  const live = await page.pixels();
  const seen = Number(await page.data("share") || 0);
  await page.clickElement("share-lesson");
  await page.waitFor((n) => Number(document.body.dataset.share || 0) > n, "the shared link", seen);
  const link = await page.page.$eval("#share-link", (e) => e.value);
  run.ok(link.startsWith(run.server.url("web/index.html#lesson=")), `Share shows a link to this page: ${link.slice(0, 60)}...`);
  const replayed = run.native.replayLink(link).pixels;
  run.ok(replayed.equals(live), `the shared lesson replays natively to the page's screen (${differences(replayed, live)})`);
  if (await run.lessonEnds(link.replace("#", "?pace=0#"), "the shared link in a new page")) {
    await run.sameScreen(live, "the shared link plays to the screen it was shared from");
  }
  run.figure("link of a charge and its keypad's OK (characters)", link.length);
}

// Record and Share while a lesson plays give only the actions played.
async function soFar(run) {
  const { page } = run;
  // The first click is played at once; the second only after a minute.
  const lesson = "click 300 200\nwait 60000\nclick 370 255\n";
  await page.openUrl(run.server.url(`web/index.html#lesson=${linkData(lesson)}&pace=1`));
  await page.waitFor(() => document.body.dataset.played === "2", "the lesson's first click");
  const shown = await page.pixels();
  const file = await run.download("record lesson while a lesson plays", ".txt", () => page.clickElement("record-lesson"));
  if (file) {
    const recorded = fs.readFileSync(file, "utf8");
    const replayed = run.native.replay(recorded).pixels;
    run.ok(replayed.equals(shown), `Record while a lesson plays: only what was played (${differences(replayed, shown)})`);
    const whole = run.native.replay(lesson).pixels;
    run.ok(!whole.equals(shown), "the whole lesson would end elsewhere");
  }
  const seen = Number(await page.data("share") || 0);
  await page.clickElement("share-lesson");
  await page.waitFor((n) => Number(document.body.dataset.share || 0) > n, "the shared link", seen);
  const link = await page.page.$eval("#share-link", (e) => e.value);
  const replayed = run.native.replayLink(link).pixels;
  run.ok(replayed.equals(shown), `Share while a lesson plays: only what was played (${differences(replayed, shown)})`);
  run.ok(await page.data("lesson") === "playing", "the lesson still plays on");
}

async function fragmentChanges(run, demo) {
  const { page } = run;
  await page.open();
  await page.page.evaluate((d) => { location.hash = `lesson=${d}&pace=0`; }, linkData("click 500 15\nclick 370 255\n"));
  await page.waitFor(() => ["done", "error"].includes(document.body.dataset.lesson), "a lesson pasted into the address");
  run.ok(await page.data("lesson") === "done", "a changed fragment in an open page plays at once");
  await run.sameScreen(demo, "the pasted lesson ends on the native replay's screen");
}

// A stranger's lesson starts no download: its shots are offered under the screen.
async function shotsOffered(run) {
  const { page } = run;
  const before = fs.readdirSync(run.downloads).length;
  const lesson = "click 500 15\nclick 370 255\nshot a.png\nshot pictures/b-2_X.png\n";
  if (!await run.lessonEnds(run.server.url(`web/index.html#lesson=${linkData(lesson)}&pace=0`), "a lesson with shots")) return;
  const names = await page.page.$$eval("#offers a", (as) => as.map((a) => a.download));
  run.ok(JSON.stringify(names) === JSON.stringify(["a.png", "b-2_X.png"]), `the shots are offered under plain names: ${names}`);
  run.ok(fs.readdirSync(run.downloads).length === before, "a lesson's shots download nothing by themselves");
  const file = await run.download("a lesson's offered picture", "a.png", () => page.page.click("#offers a"));
  if (!file) return;
  const { pixels } = readPng(file);
  const native = run.native.replay("click 500 15\nclick 370 255\n").pixels;
  run.ok(pixels.equals(native), `the offered picture is the screen at the shot (${differences(pixels, native)})`);
}

// The pause before each action is kept at least: four actions at 300 ms.
async function lessonPace(run, lessonsDir) {
  fs.writeFileSync(path.join(lessonsDir, "paced.txt"), "move 100 100\nmove 120 120\nmove 140 140\nmove 160 160\n");
  fs.writeFileSync(path.join(lessonsDir, "waits.txt"), "move 100 100\nwait 500\nmove 120 120\nwait 400\n");
  for (const [name, least] of [["paced.txt?pace=300", 1200], ["waits.txt?pace=100", 1100]]) {
    const [file, query] = name.split("?");
    await run.page.open(`?lesson=../lessons/${file}&${query}`);
    await run.page.waitFor(() => ["done", "error"].includes(document.body.dataset.lesson), `the lesson ${name}`);
    const took = await run.page.page.evaluate(() => window.equipotPage.lessonDoneMs - window.equipotPage.sessionStartMs);
    run.ok(took >= least, `${name}: the lesson holds at least ${least} ms (${Math.round(took)} ms)`);
  }
}

async function lessonErrors(run, lessonsDir) {
  fs.writeFileSync(path.join(lessonsDir, "bad.txt"), "click 500 15\nclick 370 oops\n");
  fs.writeFileSync(path.join(lessonsDir, "large.txt"), ("#".repeat(99) + "\n").repeat(Math.floor((17 << 20) / 100)));
  const port = run.server.port;
  const stored = linkData("click 500 15\nclick 370 oops\n", { level: 0 });
  const cases = [
    ["?lesson=../lessons/bad.txt", "bad.txt:2: expected Y"],
    ["?lesson=../lessons/missing.txt", "missing.txt"],
    ["?lesson=../lessons/large.txt", "goes on past"],
    [`?lesson=http://localhost:${port}/lessons/bad.txt`, "http://localhost"],
    ["?lesson=https://example.org/lesson.txt", "https://example.org/lesson.txt"],
    [`#lesson=${stored}`, "link:2: expected Y"],
    ["#lesson=ab*cd", "link: the lesson in the link is not base64url"],
    ["#lesson=abcde", "link: the lesson in the link is not base64url"],
    [`#lesson=${base64url(Buffer.from("click 1 1\n"))}`, "link: the lesson in the link is not raw DEFLATE (RFC 1951): "],
    [`#lesson=${linkData("click 1 1\n").slice(0, -2)}`, "link: the lesson in the link is not raw DEFLATE (RFC 1951): "],
    [`#lesson=${base64url(Buffer.concat([deflateRaw("click 1 1\n"), Buffer.from("more")]))}`, "link: the lesson in the link is not raw DEFLATE (RFC 1951): "],
    [`#lesson=${linkData("click 1 1\n")}&pace=oops`, "link: expected MS after &pace="],
    [`#lesson=${linkData("x".repeat(5000))}`, "link:1: a line longer than 4096 bytes"],
  ];
  for (const [query, expected] of cases) {
    await run.page.open(query);
    await run.page.waitFor(() => ["done", "error"].includes(document.body.dataset.lesson), `an error for ${query}`);
    const line = await run.page.message();
    run.ok(await run.page.data("lesson") === "error" && line.includes(expected), `${query.slice(0, 50)}: lesson error, message ${JSON.stringify(line)} holds ${JSON.stringify(expected)}`);
    run.ok(await run.page.data("state") === "running", `${query.slice(0, 50)}: the workbench still runs live`);
  }
}

// Streams DEFLATE makes: stored, fixed and dynamic Huffman blocks, each
// played to the native replay's screen.
async function linkKinds(run, demo) {
  const lesson = "# the demonstration\nclick 500 15\nclick 370 255\n";
  const kinds = [
    ["stored", linkData(lesson, { level: 0 })],
    ["fixed Huffman", linkData(lesson, { strategy: zlib.constants.Z_FIXED })],
    ["dynamic Huffman", linkData(lesson + "#".repeat(200) + "\n" + "move 10 10\n".repeat(200) + "click 500 15\nclick 370 255\n")],
  ];
  for (const [kind, data] of kinds) {
    if (await run.lessonEnds(run.server.url(`web/index.html?pace=0#lesson=${data}`), `a link of ${kind} blocks`)) {
      await run.sameScreen(demo, `a link of ${kind} blocks ends on the native replay's screen`);
    }
  }
}

// The program's memory: a gigabyte bomb stops at the script limit, and a
// lesson of the limit costs about its own size.
async function memory(run) {
  const { page } = run;
  const heap = () => page.page.evaluate(() => window.Module.HEAPU8.length);
  await page.open();
  const start = await heap();
  // A gigabyte of comment lines in a megabyte of DEFLATE; half as much in
  // Firefox, whose addresses hold at most a megabyte.
  const mebibytes = run.kind === "firefox" ? 512 : 1024;
  const gigabyte = await bomb(Buffer.from("#\n".repeat(1 << 19)), mebibytes);
  await page.page.evaluate((d) => { location.hash = `lesson=${d}`; }, base64url(gigabyte));
  await page.waitFor(() => ["done", "error"].includes(document.body.dataset.lesson), "the bomb's end");
  const message = await page.message();
  run.ok(message.includes(`link:${SCRIPT_LIMIT / 2 + 1}: the script goes on past ${SCRIPT_LIMIT} bytes`),
         `a bomb of ${mebibytes} MiB in a link stops at the script limit: ${message}`);
  const afterBomb = await heap();
  run.figure("bomb: link (characters)", base64url(gigabyte).length);
  run.figure("bomb: program memory grown by (MB)", ((afterBomb - start) / 1e6).toFixed(1));
  run.ok(afterBomb - start <= 2 * SCRIPT_LIMIT, `the bomb grew the program's memory by ${afterBomb - start} bytes, within twice the limit`);
  // Lessons just within the limit, from files of the site, as they are once
  // read: the page keeps no copy of the text (comments make no actions), and
  // what the actions of moves take.
  await page.open();
  const base = await heap();
  for (const [file, what] of [["largest-comments.txt", "comments"], ["largest-moves.txt", "moves"]]) {
    await page.page.evaluate((f) => { location.search = `?lesson=../lessons/${f}`; }, file);
    await page.waitFor(() => ["playing", "done", "error"].includes(document.body.dataset.lesson) && document.body.dataset.state === "running", `${file} read`);
    const after = await heap();
    run.figure(`16 MiB lesson of ${what}: program memory grown by (MB)`, ((after - base) / 1e6).toFixed(1));
    run.ok(["playing", "done"].includes(await page.data("lesson")), `a lesson of ${what} of the script limit plays (${await page.message()})`);
    if (what === "comments") run.ok(after - base <= 1 << 20, `reading ${SCRIPT_LIMIT} bytes of comments grows the program's memory by ${after - base} bytes: no copy of the text`);
    if (what === "moves") run.ok(after - base <= SCRIPT_LIMIT, `reading ${SCRIPT_LIMIT} bytes of moves grows the program's memory by ${after - base} bytes, no more than the text`);
  }
}

// Every lesson on the list that ships (lessons.cmake) is on the bar, by the
// title of its first line, and plays from there to its native replay's screen.
async function shippedLessons(run, lessonFiles) {
  const { page } = run;
  await page.open("?pace=0");
  await page.waitFor(() => document.body.dataset.lessons !== undefined, "the lesson list");
  const options = await page.page.$$eval("#lessons option", (os) => os.map((o) => [o.value, o.textContent]));
  const expected = lessonFiles.map((f) => [path.basename(f), fs.readFileSync(f, "utf8").split("\n")[0].replace(/^#\s*/, "").trim()]);
  run.ok(JSON.stringify(options.slice(1)) === JSON.stringify(expected),
         `the bar lists the ${lessonFiles.length} shipped lessons by title: ${options.slice(1).map((o) => o[1]).join("; ")}`);
  for (const file of lessonFiles) {
    await page.page.select("#lessons", path.basename(file));
    await page.waitFor((f) => ["done", "error"].includes(document.body.dataset.lesson), `the lesson ${file}`);
    run.ok(await page.data("lesson") === "done", `${path.basename(file)} from the bar: done (${await page.message()})`);
    const expected = run.native.replay(fs.readFileSync(file, "utf8")).pixels;
    await run.sameScreen(expected, `${path.basename(file)} from the bar ends on its native replay's screen`);
    // Shared once played: the lesson's actions as pointer lines.
    const seen = Number(await page.data("share") || 0);
    await page.clickElement("share-lesson");
    await page.waitFor((n) => Number(document.body.dataset.share || 0) > n, "the shared link", seen);
    const link = await page.page.$eval("#share-link", (e) => e.value);
    run.ok(run.native.replayLink(link).pixels.equals(expected), `${path.basename(file)} shared once played replays natively to the same screen`);
    run.figure(`Share's link after ${path.basename(file)} (characters)`, link.length);
    await page.open("?pace=0");
  }
}

async function crispAndRussian(run, browser, palette, lessonFiles) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1300, height: 1000, deviceScaleFactor: 2 });
  const p = new Page(run.kind, page, run.server, palette);
  await p.open();
  const shown = await page.evaluate(() => {
    const c = document.getElementById("screen"), r = c.getBoundingClientRect(), dpr = devicePixelRatio;
    return { dpr, backing: [c.width, c.height], device: [r.width * dpr, r.height * dpr], corner: [r.left * dpr, r.top * dpr] };
  });
  run.ok(shown.dpr === 2 && shown.backing[0] === shown.device[0] && shown.backing[1] === shown.device[1],
         `the canvas holds the picture's ${shown.backing} device pixels at 2 device pixels per CSS pixel: the browser scales nothing`);
  run.ok(shown.backing[0] % 4 === 0 && shown.backing[0] * 3 === shown.backing[1] * 4, `the picture keeps the screen's 4:3: ${shown.backing}`);
  run.ok(shown.corner.every((v) => Number.isInteger(v)), `the screen starts on a whole device pixel ${shown.corner}`);
  const labels = await page.$$eval("#fullscreen, #save-picture, #open-lesson, #record-lesson, #share-lesson", (bs) => bs.map((b) => b.textContent));
  run.ok(JSON.stringify(labels) === JSON.stringify(["Во весь экран", "Сохранить картинку", "Открыть урок", "Записать урок", "Поделиться"]),
         `the bar speaks Russian: ${labels}`);
  await p.waitFor(() => document.body.dataset.lessons !== undefined, "the lesson list");
  const lessons = await page.$$eval("#lessons option", (os) => os.map((o) => o.textContent));
  const titles = lessonFiles.map((f) => fs.readFileSync(f, "utf8").split("\n")[1].replace(/^#\s*/, "").trim());
  run.ok(JSON.stringify(lessons) === JSON.stringify(["Уроки", ...titles]), `the lessons by their Russian titles: ${lessons}`);
  await page.close();
}

// Offline, the page starts from the service worker's cache by its address
// alone and with a query. Chromium answers the address alone by the
// worker's routes, from the cache without the worker; a query, which the
// routes leave out, comes to the worker, which finds the page whatever it
// is. Firefox, which has no routes, asks the worker for both.
async function offline(run) {
  const { page, server } = run;
  await page.open();
  await page.waitFor(() => navigator.serviceWorker.controller !== null, "the service worker to take the page");
  await page.waitFor(() => caches.keys().then((k) => k.length > 0), "the cache");
  await server.stop();
  try {
    for (const query of ["", "?pace=0"]) {
      await page.page.goto("about:blank");
      await page.page.goto(server.url(`web/index.html${query}`));
      const ok = await page.waitFor(() => document.body.dataset.state === "running", "the page to start offline");
      run.ok(ok, `with the server gone, index.html${query} starts from the service worker's cache`);
      const source = await page.page.evaluate(() => performance.getEntriesByType("navigation")[0].workerMatchedSourceType);
      if (run.kind === "chrome") {
        const expected = query ? "" : "cache";
        run.ok(source === expected, `index.html${query}: answered by ${query ? "the worker" : "the route to the cache"} (${source})`);
      }
    }
  } finally {
    await server.start();
  }
}

// The one file, copied alone into an empty folder and opened from disk, and
// served: a lesson by link ends on the native replay's screen; Share there
// says how the link works from a file.
async function oneFile(run, oneFilePath, work, demo, lessonFiles) {
  const { page } = run;
  const folder = fs.mkdtempSync(path.join(work, "usb-"));
  const copy = path.join(folder, "equipot.html");
  fs.copyFileSync(oneFilePath, copy);
  const data = linkData("click 500 15\nclick 370 255\n");
  // Everything it needs is inside: opened from disk it asks for nothing else.
  const asked = [];
  const note = (request) => asked.push(request.url());
  await page.page.goto("about:blank");  // the last page's requests are over
  page.page.on("request", note);
  for (const [where, url] of [["from disk", `file://${copy}`], ["served", run.server.url("equipot.html")]]) {
    asked.length = 0;
    await page.openUrl(url);
    if (where === "from disk") {
      const outside = asked.filter((u) => u !== url && !u.startsWith("data:") && !u.startsWith("blob:"));
      run.ok(outside.length === 0, `the one file from disk loads nothing but itself and what it holds: ${outside}`);
    }
    run.figure(`one file ${where}: first frame (ms after navigation)`, Math.round((await page.stats()).firstFrameMs));
    await page.waitFor(() => document.body.dataset.input === "waiting", "the program waiting for input");
    await run.sameScreen(run.native.replay("").pixels, `the one file ${where}: the first screen`);
    if (await run.lessonEnds(`${url}?pace=0#lesson=${data}`, `the one file ${where} with a lesson by link`)) {
      await run.sameScreen(demo, `the one file ${where}: the lesson by link ends on the native replay's screen`);
    }
  }
  page.page.off("request", note);
  // A file page has no site to take lessons from.
  await page.openUrl(`file://${copy}?lesson=lessons/dipole.equipot`);
  await page.waitFor(() => document.body.dataset.lesson === "error", "the refused lesson");
  run.ok((await page.message()).includes("lessons/dipole.equipot"), `a file page refuses ?lesson=: ${await page.message()}`);
  // A link the desktop made plays in the page to the desktop's screen.
  const lesson = lessonFiles.find((f) => f.endsWith("dipole.equipot")) || lessonFiles[0];
  const made = new URL(run.native.link(lesson), `file://${copy}`);
  made.search = "?pace=0";
  if (await run.lessonEnds(made.href, "the desktop's link of a shipped lesson in the one file")) {
    await run.sameScreen(run.native.replay(fs.readFileSync(lesson, "utf8")).pixels, "the desktop's link ends on the desktop's screen");
  }
  await page.openUrl(`file://${copy}`);
  await page.click(300, 200);
  const seen = Number(await page.data("share") || 0);
  await page.clickElement("share-lesson");
  await page.waitFor((n) => Number(document.body.dataset.share || 0) > n, "the shared link", seen);
  const notes = await page.page.$eval("#share-notes", (e) => e.textContent);
  run.ok(notes.includes("#lesson="), `Share from a file says how its link works: ${notes}`);
  const link = await page.page.$eval("#share-link", (e) => e.value);
  run.ok(link.startsWith(`file://${copy}#lesson=`), "the link points at this file");
  // A browser that cannot inflate says so, in place of a black page.
  const old = await page.page.browser().newPage();
  await old.evaluateOnNewDocument(() => { delete window.DecompressionStream; });
  await old.goto(`file://${copy}`);
  const said = await new Page(run.kind, old, run.server, page.palette).waitFor(() => document.getElementById("message").textContent !== "", "the word on an old browser");
  run.ok(said && (await old.$eval("#message", (e) => e.textContent)).includes("DecompressionStream"), "without DecompressionStream the one file says what it needs");
  await old.close();
  // A long link is still made, with the word that a file is better.
  const lines = [];
  for (let i = 0; i < 3000; ++i) lines.push(`move ${(i * 7919) % 600 + 20} ${(i * 104729) % 330 + 50}`);
  await page.openUrl(`file://${copy}?pace=0#lesson=${linkData(lines.join("\n") + "\n")}`);
  await page.waitFor(() => ["done", "error"].includes(document.body.dataset.lesson), "the long lesson");
  const seenLong = Number(await page.data("share") || 0);
  await page.clickElement("share-lesson");
  await page.waitFor((n) => Number(document.body.dataset.share || 0) > n, "the long shared link", seenLong);
  const longLink = await page.page.$eval("#share-link", (e) => e.value);
  const longNotes = await page.page.$eval("#share-notes", (e) => e.textContent);
  run.ok(longLink.length > 8192 && longNotes.includes("Record lesson"), `a link of ${longLink.length} characters is made, with a word that a file is better`);
}

// --- the run -------------------------------------------------------------------

async function main() {
  const { values } = parseArgs({
    options: {
      site: { type: "string" },
      "one-file": { type: "string" },
      // The page's parts (the program, the modules): beside the site.
      page: { type: "string" },
      equipot: { type: "string" },
      lessons: { type: "string", default: "lessons" },
      browser: { type: "string", multiple: true, default: ["chrome", "firefox"] },
      artifacts: { type: "string", default: process.env.TEST_ARTIFACTS || "" },
    },
  });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "equipot-page-"));
  const artifacts = values.artifacts || fs.mkdtempSync(path.join(os.tmpdir(), "equipot-page-artifacts-"));
  fs.mkdirSync(artifacts, { recursive: true });
  const figures = [];
  const size = (f) => fs.statSync(f).size;
  const parts = values.page || path.join(path.dirname(values.site), "page");
  figures.push(["size: equipot.wasm (bytes)", size(path.join(parts, "equipot.wasm"))]);
  // The page's scripts: the program's and the page's modules.
  const scripts = fs.readdirSync(parts).filter((f) => f.endsWith(".js"));
  figures.push(["size: equipot.js + the page's modules (bytes)", scripts.reduce((sum, f) => sum + size(path.join(parts, f)), 0)]);
  figures.push(["size: index.html, the site's page with the program (bytes)", size(path.join(values.site, "index.html"))]);
  figures.push(["size: equipot.html, the one file (bytes)", size(values["one-file"])]);

  const root = path.join(work, "site");
  const lessonsDir = path.join(root, "lessons");
  fs.mkdirSync(lessonsDir, { recursive: true });
  fs.symlinkSync(path.resolve(values.site), path.join(root, "web"));
  fs.copyFileSync(values["one-file"], path.join(root, "equipot.html"));
  // Just within the script limit: comment lines and a click.
  // Lessons just within the script limit.
  fs.writeFileSync(path.join(lessonsDir, "largest-moves.txt"), "move 100 100\n".repeat(Math.floor(SCRIPT_LIMIT / 13)));
  fs.writeFileSync(path.join(lessonsDir, "largest-comments.txt"), ("#".repeat(1023) + "\n").repeat(SCRIPT_LIMIT / 1024));
  // The lessons that ship, as lessons.cmake lists them.
  const list = /set\(EQUIPOT_LESSONS\s+([^)]*)\)/.exec(fs.readFileSync(path.join(values.lessons, "lessons.cmake"), "utf8"))[1];
  const shipped = list.split(/\s+/).filter(Boolean).map((f) => path.join(values.lessons, f));
  const native = new Native(path.resolve(values.equipot), work);
  for (const f of shipped) figures.push([`--link of ${path.basename(f)} (characters)`, native.link(f).length]);
  const server = new Server(root);
  await server.start();
  const palette = native.replay("").palette;

  try {
    for (const kind of values.browser) {
      const downloads = fs.mkdtempSync(path.join(work, `downloads-${kind}-`));
      const browser = await startBrowser(kind, work, downloads);
      try {
        const tab = await browser.newPage();
        const run = new Run(kind, new Page(kind, tab, server, palette), native, server, downloads, artifacts, figures);
        await siteAlone(run);
        const demo = await demoByPointer(run);
        await savePicture(run, demo);
        await largerPictures(run, demo);
        await printed(run, { Page }, work);
        await touchTap(run);
        await touchAlone(run, { Page });
        await mouseButtons(run);
        await endAndNewSession(run);
        await endings(run, { Page, linkData });
        await fullScreen(run, { Page });
        await fillsTheScreen(run, { Page });
        await helpPanel(run, { Page });
        await sharedValues(run, { Page }, parts, values.site, values["one-file"]);
        await edgesAtAFractionalFactor(run, { Page });
        await recordAndLesson(run, lessonsDir);
        await share(run);
        await soFar(run);
        await fragmentChanges(run, demo);
        await shotsOffered(run);
        await linkKinds(run, demo);
        await lessonPace(run, lessonsDir);
        await lessonErrors(run, lessonsDir);
        await memory(run);
        await shippedLessons(run, shipped);
        await oneFile(run, values["one-file"], work, demo, shipped);
        await offline(run);
      } finally {
        await browser.close();
      }
      const russian = await startBrowser(kind, work, downloads, "ru-RU");
      try {
        await crispAndRussian(new Run(kind, null, native, server, downloads, artifacts, figures), russian, palette, shipped);
      } finally {
        await russian.close();
      }
    }
  } finally {
    await server.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }

  for (const [name, value] of figures) console.log(`figure: ${name}: ${value}`);
  if (failures.length) console.log(`failed: ${failures.join("; ")}`);
  console.log(`page tests: ${passed} passed, ${failures.length} failed`);
  return failures.length ? 1 : 0;
}

process.exitCode = await main();
