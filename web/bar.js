// The bar and what it shows under the screen: its buttons in the page's
// language, full screen, Save picture (and its size), Record lesson, Share
// and its link, Help's panel, the message line, a lesson's pictures on
// offer, and downloads.

import { COMMAND, SIZE } from "./shared.js";
import { command, recordedSoFar, UTF8ToString } from "./program.js";
import { collect, pieces, siteFile, wholeFile } from "./files.js";
import { fit } from "./screen.js";
import { language, text } from "./texts.js";

// A link longer than this is too long for many chat programs.
const LONG_LINK = 8192;
// The most pictures a lesson's shots keep on offer.
const MOST_OFFERS = 20;
// The sizes Save picture offers: the exact screen, or larger for print
// (whole factors, nearest neighbour).
const PICTURE_SCALES = [1, 2, 4];

const bar = {
  shareCount: 0,   // the links Share made
  offers: [],      // the pictures on offer: their rows and addresses
  helpLoaded: false,
};

const $ = (id) => document.getElementById(id);
const message = $("message");

function fullscreenShown() {
  return Boolean(document.fullscreenElement || document.webkitFullscreenElement);
}

export function setMessage(line) {
  if (message.textContent === line) return;  // nothing moves: no layout to redo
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
// under the screen). name "": a picture of now.
export function download(bytes, name, mime) {
  const url = URL.createObjectURL(new Blob([bytes], { type: mime }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name || stampName("equipot", "png");
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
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
  document.body.dataset.share = String(++bar.shareCount);
}

// A lesson's picture, on offer under the screen until the visitor saves it.
export function offerPicture(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
  const row = document.createElement("div");
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.textContent = text.save;
  row.append(text.picture + name + " ", a);
  $("offers").append(row);
  bar.offers.push({ row, url });
  while (bar.offers.length > MOST_OFFERS) {
    const old = bar.offers.shift();
    old.row.remove();
    URL.revokeObjectURL(old.url);
  }
  document.body.dataset.offers = String(bar.offers.length);
  fit();
}
export function withdrawOffers() {
  for (const o of bar.offers.splice(0)) {
    o.row.remove();
    URL.revokeObjectURL(o.url);
  }
  delete document.body.dataset.offers;
}

export function setUpBar() {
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
  const scales = $("picture-scale");
  for (const s of PICTURE_SCALES) {
    const option = document.createElement("option");
    const [w, h] = [SIZE.screenWidth, SIZE.screenHeight];
    option.value = String(s);
    option.textContent = s === 1 ? `${w}×${h}` : `${s}× ${w * s}×${h * s} ${text.forPrint}`;
    scales.append(option);
  }
  $("save-picture").addEventListener("click", () => command({ kind: COMMAND.savePicture, scale: Number(scales.value) }));
  $("record-lesson").addEventListener("click", () => {
    const recorded = recordedSoFar();
    if (recorded) download(recorded, stampName("equipot-lesson", "txt"), "text/plain");
  });
  $("share-lesson").addEventListener("click", () => share());
  setUpHelp();
}

// The workbench's rules (help.html) over the screen, in the page's
// language, never part of the fit: from the site as a file, from the one
// file as the text it holds.
function setUpHelp() {
  const panel = $("help");
  const show = (open) => {
    panel.hidden = !open;
    document.body.dataset.help = open ? "open" : "closed";
  };
  $("help-open").addEventListener("click", async () => {
    show(panel.hidden);
    if (bar.helpLoaded || panel.hidden) return;
    bar.helpLoaded = true;
    // The frame is made when first asked for: a frame costs the page's start
    // a document of its own.
    const helpFrame = document.createElement("iframe");
    helpFrame.id = "help-frame";
    helpFrame.title = "equipot help";
    panel.append(helpFrame);
    if (!wholeFile) {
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
