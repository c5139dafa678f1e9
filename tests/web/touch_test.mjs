// Touch alone does what the mouse does, driven by real touch events with
// explicit time stamps (Chromium's Input.dispatchTouchEvent): a tap is the
// left button, a long press (500 ms by the events' stamps, no waiting here)
// the right one, which deletes the charge under it, and a touch moved past
// the slop the left button dragged; a second finger drops the press, so a
// pinch places nothing. The page ends on the native replay's
// screen of the same clicks. Called from page_test.mjs with its helpers
// (Page).

const FIELD = [300, 200];
const SPOT = [150, 330];
const CLEAR = [370, 150];
const FIVE = [261, 214];
const OK = [370, 250];
const BUILD = [290, 15];

export async function touchAlone(run, { Page }) {
  if (run.kind !== "chrome") {
    console.log(`note ${run.kind}: touch by CDP is checked in chromium only`);
    return;
  }
  const tab = await run.page.page.browser().newPage();
  await tab.bringToFront();
  const page = new Page(run.kind, tab, run.server, run.page.palette);
  const here = Object.assign(Object.create(Object.getPrototypeOf(run)), run, { page });
  const cdp = await tab.createCDPSession();
  try {
    await tab.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1.5, hasTouch: true });
    await page.open();
    await page.waitFor(() => document.body.dataset.input === "waiting", "the program waiting");
    let clock = Date.now() / 1000;
    const touches = async (steps) => {
      const seen = await page.events();
      for (const [type, points, after] of steps) {
        clock += after;
        await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points, timestamp: clock });
      }
      // Each step moves at least one touch point, which the page counts as an event.
      await page.settled(seen + steps.length - 1);
    };
    const point = async (x, y) => {
      const [cx, cy] = await page.at(x, y);
      return { x: cx, y: cy };
    };
    const press = async (x, y, ms) => {
      const p = await point(x, y);
      await touches([["touchStart", [p], 1], ["touchEnd", [], ms / 1000]]);
    };
    let script = "";
    const tap = async (x, y) => {
      await press(x, y, 80);
      script += `move ${x} ${y}\npress left\nrelease left\n`;
    };
    // Place a charge, type 5 for it, build.
    for (const at of [FIELD, CLEAR, FIVE, OK, BUILD]) await tap(...at);
    await here.sameScreen(run.native.replay(script).pixels, "touch: a charge placed, typed and built by taps");
    // A long press, with a little movement within the slop, deletes.
    const p = await point(...FIELD);
    await touches([["touchStart", [p], 1], ["touchMove", [{ x: p.x + 5, y: p.y + 4 }], 0.2], ["touchEnd", [], 0.4]]);
    script += `move ${FIELD[0]} ${FIELD[1]}\npress right\nrelease right\n`;
    const deleted = run.native.replay(script).pixels;
    await here.sameScreen(deleted, "touch: a long press deletes the charge as the right button does");
    // The potential's OK builds; then, on the workbench, a touch held just short of a long press
    // is still a tap, one held a little longer the right button, which deletes the charge.
    await tap(...OK);
    await press(...SPOT, 450);
    script += `move ${SPOT[0]} ${SPOT[1]}\npress left\nrelease left\n`;
    await tap(...OK);
    await here.sameScreen(run.native.replay(script).pixels, "touch: a press held 450 ms is a tap: a charge placed");
    await press(...SPOT, 520);
    script += `move ${SPOT[0]} ${SPOT[1]}\npress right\nrelease right\n`;
    await here.sameScreen(run.native.replay(script).pixels, "touch: a press held 520 ms is a long press: the charge deleted");
    // Moved past the slop, a touch is the left button dragged from where it began, however long held.
    const s = await point(...SPOT), end = await point(SPOT[0] + 12, SPOT[1]);
    here.ok(Math.hypot(end.x - s.x, end.y - s.y) > 8, "touch: the drag goes past the long press's slop");
    await touches([["touchStart", [s], 1], ["touchMove", [end], 0.1], ["touchEnd", [], 0.6]]);
    script += `move ${SPOT[0]} ${SPOT[1]}\npress left\nmove ${SPOT[0] + 12} ${SPOT[1]}\nrelease left\n`;
    await tap(...OK);
    await here.sameScreen(run.native.replay(script).pixels, "touch: a drag places a charge where it began, and the next tap is a tap");
    // Moved within the slop, a long press is the right button pressed and released where it
    // began, which deletes the charge there.
    await touches([["touchStart", [s], 1], ["touchMove", [{ x: s.x + 5, y: s.y + 5 }], 0.3], ["touchEnd", [], 0.3]]);
    script += `move ${SPOT[0]} ${SPOT[1]}\npress right\nrelease right\n`;
    await here.sameScreen(run.native.replay(script).pixels, "touch: a long press moved within the slop deletes where it began");
    // A pinch from the workbench places nothing.
    const q = await point(400, 300);
    await touches([["touchStart", [p], 1], ["touchStart", [p, q], 0.05], ["touchMove", [{ x: p.x - 30, y: p.y - 30 }, { x: q.x + 30, y: q.y + 30 }], 0.05],
                   ["touchEnd", [], 0.7]]);
    await here.sameScreen(run.native.replay(script).pixels, "touch: a two-finger pinch places and deletes nothing");
  } finally {
    await cdp.detach().catch(() => {});
    await tab.close();
    await run.page.page.bringToFront();
  }
}
