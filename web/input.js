// The real pointer: mouse, pen and touch through pointer events over the
// screen, each turned into the program's pointer events (a move, a button
// down or up at a screen pixel) and queued for its next poll.

import { BUTTON, EVENT } from "./shared.js";
import { program, stats, wake } from "./program.js";
import { placePointer, screenPosition, view } from "./screen.js";

// The pointer's buttons and their bits of PointerEvent.buttons.
const BUTTON_BITS = [[BUTTON.left, 1], [BUTTON.right, 2], [BUTTON.middle, 4]];
const ALL_BUTTONS = 7;

// A touch's press is held until it is known to be a tap (the left button)
// or a long press (the right one: at least LONG_PRESS_MS between the
// events' time stamps, never further than LONG_PRESS_SLOP_PX from where it
// began); moved further, it is the left button dragged. A second finger
// drops it: a pinch places nothing.
const LONG_PRESS_MS = 500;
const LONG_PRESS_SLOP_PX = 8;

const input = {
  buttonsHeld: 0,  // the mouse's or pen's, as PointerEvent.buttons
  touch: { fingers: new Set(), held: null, dragging: false, dropped: false },
};

const frame = document.getElementById("frame");

// Every pointer event says where the pointer is and which buttons are
// held; mouse, pen and touch alike (a touch or a pen tip is the left one).
function onPointer(e) {
  if (!program.pixels) return;
  if (e.pointerType === "touch") {
    onTouch(e);
    return;
  }
  if (!e.isPrimary) return;
  if (e.type === "pointerdown") frame.setPointerCapture(e.pointerId);
  const { x, y } = screenPosition(e);
  program.pointerEvents.push([EVENT.move, x, y, BUTTON.left]);
  const held = e.type === "pointercancel" ? 0 : e.buttons & ALL_BUTTONS;
  for (const [button, bit] of BUTTON_BITS) {
    const now = (held & bit) !== 0;
    if (now !== ((input.buttonsHeld & bit) !== 0)) program.pointerEvents.push([now ? EVENT.down : EVENT.up, x, y, button]);
  }
  input.buttonsHeld = held;
  stats.lastPointerMs = performance.now();
  if (e.type === "pointerdown") stats.lastPressMs = stats.lastPointerMs;
  ++stats.pointerEvents;
  if (e.type === "pointerdown" || e.type === "pointerup") e.preventDefault();
  wake();
}

function touchEvents(list) {
  program.pointerEvents.push(...list);
  stats.lastPointerMs = performance.now();
  wake();
}

function onTouch(e) {
  const touch = input.touch;
  const left = BUTTON.left;
  ++stats.pointerEvents;
  if (e.type === "pointerdown") touch.fingers.add(e.pointerId);
  const lifted = e.type === "pointerup" || e.type === "pointercancel";
  if (lifted) touch.fingers.delete(e.pointerId);
  if (e.type === "pointerdown" || e.type === "pointerup") e.preventDefault();
  if (touch.fingers.size > 1 || e.type === "pointercancel" || (!e.isPrimary && e.type === "pointerdown")) {
    touch.held = null;
    if (touch.dragging) {
      const { x, y } = screenPosition(e);
      touchEvents([[EVENT.up, x, y, left]]);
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
    touchEvents([[EVENT.move, start.x, start.y, left], [EVENT.down, start.x, start.y, left]]);
  }
  if (touch.dragging) {
    touchEvents(e.type === "pointerup" ? [[EVENT.move, x, y, left], [EVENT.up, x, y, left]] : [[EVENT.move, x, y, left]]);
    if (e.type === "pointerup") touch.dragging = false;
    return;
  }
  if (e.type === "pointerup" && h) {
    touch.held = null;
    const start = screenPosition(h);
    const button = e.timeStamp - h.time >= LONG_PRESS_MS ? BUTTON.right : left;
    touchEvents([[EVENT.move, start.x, start.y, left], [EVENT.down, start.x, start.y, button], [EVENT.up, start.x, start.y, button]]);
  }
}

export function setUpInput() {
  for (const type of ["pointermove", "pointerdown", "pointerup", "pointercancel"]) {
    frame.addEventListener(type, onPointer);
  }
  frame.addEventListener("pointerenter", () => {
    view.pointer.inside = true;
    placePointer();
  });
  frame.addEventListener("pointerleave", (e) => {
    view.pointer.inside = e.pointerType === "mouse" ? false : view.pointer.inside;
    placePointer();
  });
  frame.addEventListener("contextmenu", (e) => e.preventDefault());
}
