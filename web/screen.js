// The screen: the workbench as large as the viewport allows, with the bar
// beside or below it (pc::FitScreen); the canvas holds the picture's device
// pixels, which the program draws (only what changed), so the browser
// scales nothing; the arrow, drawn the same way, on its own layer over the
// canvas; the screen pixel under a pointer; the canvas redrawn for print.

import { BAR_PLACE, FIT, SIZE } from "./shared.js";
import { program, stats } from "./program.js";

// Printed, the canvas holds the screen at PRINT_SCALE device pixels per
// screen pixel (nearest neighbour, about 250 dpi on A4), which the print
// stylesheet makes as large as the page allows; the page's own fit comes
// back afterwards.
const PRINT_SCALE = 4;

const frame = document.getElementById("frame");
const canvas = document.getElementById("screen");
const pointerLayer = document.getElementById("pointer");
const context = canvas.getContext("2d", { alpha: false });

export const view = {
  // The fit the program worked out (pc::FitScreen), its words as FitWord
  // names them, in device pixels of the viewport, and the device pixel
  // ratio it was made for.
  fitWords: new Int32Array(FIT.count),
  fitRatio: 1,
  framePending: false,
  screenDirty: false,
  // The program has drawn: until then the screen is the cleared canvas.
  screenDrawn: false,
  firstFrameOfSession: false,
  printing: false,
  // Where the program shows the arrow; inside: the real pointer is over the
  // screen.
  pointer: { x: 0, y: 0, visible: false, scripted: false, inside: false },
};

export function paint() {
  view.framePending = false;
  if (!program.pixels || !view.screenDirty) return;
  view.screenDirty = false;
  const picture = Module._equipot_draw_screen();
  const [x, y, w, h] = drawnRect();
  const pw = view.fitWords[FIT.pictureW], ph = view.fitWords[FIT.pictureH];
  if (w > 0) {
    const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, picture, pw * ph * 4);
    context.putImageData(new ImageData(pixels, pw, ph), 0, 0, x, y, w, h);
  }
  if (view.firstFrameOfSession) {
    view.firstFrameOfSession = false;
    if (!stats.firstFrameMs) {
      stats.firstFrameMs = performance.now();
      performance.mark("equipot:first-frame");
    }
    document.body.dataset.state = "running";
  }
}

// The whole screen painted now.
export function paintAll() {
  view.screenDirty = true;
  paint();
}

export function requestPaint() {
  view.screenDrawn = true;
  view.screenDirty = true;
  if (view.framePending) return;
  view.framePending = true;
  requestAnimationFrame(paint);
}

// What the program's last drawing touched: x, y, w, h in device pixels.
function drawnRect() {
  const at = Module._equipot_drawn() >> 2;
  return Array.from(Module.HEAP32.subarray(at, at + 4));
}

// The arrow, drawn by the program at device resolution through the same
// mapping as the screen, on its own layer over the canvas.
export function placePointer() {
  const p = view.pointer;
  const show = program.pixels !== 0 && p.visible && (p.scripted || p.inside);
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
  pointerLayer.style.width = `${w / view.fitRatio}px`;
  pointerLayer.style.height = `${h / view.fitRatio}px`;
  pointerLayer.style.transform = `translate(${(x - view.fitWords[FIT.pictureX]) / view.fitRatio}px, ` +
                                 `${(y - view.fitWords[FIT.pictureY]) / view.fitRatio}px)`;
}

// The workbench as large as the viewport allows, with the bar beside or
// below it, whichever leaves the larger picture (pc::FitScreen); the
// canvas holds the picture's device pixels, so the browser scales nothing.
export function fit() {
  if (view.printing) return;
  const below = document.getElementById("below");
  // Until the program has attached there is nothing to fit: the page is not
  // laid out for it, and is laid out once when it is.
  if (!program.pixels) {
    below.className = "below";
    return;
  }
  const viewport = document.documentElement;
  const width = viewport.clientWidth, height = viewport.clientHeight;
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
  view.fitWords = Int32Array.from(Module.HEAP32.subarray(at, at + FIT.count));
  view.fitRatio = dpr;
  const f = view.fitWords;
  const css = (v) => `${v / dpr}px`;
  below.className = f[FIT.barPlace] === BAR_PLACE.beside ? "beside" : "below";
  Object.assign(below.style, { left: css(f[FIT.barX]), top: css(f[FIT.barY]), width: css(f[FIT.barW]),
                               height: f[FIT.barPlace] === BAR_PLACE.beside ? css(f[FIT.barH]) : "" });
  Object.assign(frame.style, { left: css(f[FIT.pictureX]), top: css(f[FIT.pictureY]), width: css(f[FIT.pictureW]),
                               height: css(f[FIT.pictureH]) });
  canvas.style.width = css(f[FIT.pictureW]);
  canvas.style.height = css(f[FIT.pictureH]);
  document.body.dataset.fit = `${f[FIT.pictureW]}x${f[FIT.pictureH]}`;
  drawAll(f);
  placePointer();
}

function drawAll(f) {
  if (canvas.width !== f[FIT.pictureW] || canvas.height !== f[FIT.pictureH]) {
    canvas.width = f[FIT.pictureW];
    canvas.height = f[FIT.pictureH];
  }
  if (view.screenDrawn) paintAll();
}

function watchPixelRatio() {
  const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener("change", () => {
    fit();
    watchPixelRatio();
  }, { once: true });
}

// The screen pixel a pointer or touch is over, by the fit's mapping.
export function screenPosition(e) {
  const at = Module._equipot_point_at(e.clientX, e.clientY, view.fitRatio);
  return { x: (at & 0xffff) - SIZE.pointOffset, y: (at >>> 16) - SIZE.pointOffset };
}

// The screen's size until the first fit; refitted for print and back, and
// whenever the viewport's size or its device pixel ratio changes.
export function setUpScreen() {
  canvas.width = SIZE.screenWidth;
  canvas.height = SIZE.screenHeight;
  pointerLayer.width = pointerLayer.height = SIZE.arrow;
  window.addEventListener("beforeprint", () => {
    if (!program.pixels) return;
    view.printing = true;
    const at = Module._equipot_fit(SIZE.screenWidth * PRINT_SCALE, SIZE.screenHeight * PRINT_SCALE, 1, 0, 0) >> 2;
    view.fitWords = Int32Array.from(Module.HEAP32.subarray(at, at + FIT.count));
    drawAll(view.fitWords);
  });
  window.addEventListener("afterprint", () => {
    view.printing = false;
    fit();
  });
  window.addEventListener("resize", fit);
  fit();
  watchPixelRatio();
}
