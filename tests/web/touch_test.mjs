// Touch alone does what the mouse does, driven by real touch events with
// explicit time stamps (Chromium's Input.dispatchTouchEvent): a tap is the
// left button, a long press (500 ms by the events' stamps, no waiting here)
// the right one, which deletes the charge under it; a second finger drops
// the press, so a pinch places nothing. The page ends on the native replay's
// screen of the same clicks. Called from page_test.mjs with its helpers
// (Page).

const FIELD = [300, 200];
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
      await page.settled(seen);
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
    // A pinch from the workbench places nothing.
    const q = await point(400, 300);
    await touches([["touchStart", [p], 1], ["touchStart", [p, q], 0.05], ["touchMove", [{ x: p.x - 30, y: p.y - 30 }, { x: q.x + 30, y: q.y + 30 }], 0.05],
                   ["touchEnd", [], 0.7]]);
    await here.sameScreen(deleted, "touch: a two-finger pinch places and deletes nothing");
  } finally {
    await cdp.detach().catch(() => {});
    await tab.close();
    await run.page.page.bringToFront();
  }
}
