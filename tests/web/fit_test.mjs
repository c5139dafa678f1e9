// The workbench fills the screen, crisp: at each screen size (CSS px and
// device pixels per CSS px, as puppeteer's setViewport emulates them) the
// displayed picture, measured from the page's layout, takes at least 90 %
// of the limiting dimension of what the bar leaves, the bar beside or below
// it and clear of it, the canvas holding the picture's device pixels; and
// the screen shown at that size is the native replay's. Called from
// page_test.mjs with its helpers (Page).

const SCREENS = [
  // name, CSS width, CSS height, device pixels per CSS px
  ["phone upright", 390, 844, 3],
  ["phone sideways", 844, 390, 3],
  ["tablet", 1024, 768, 2],
  ["1280x800", 1280, 800, 1],
  ["1920x1080 maximised", 1920, 992, 1],
  ["3840x2160", 3840, 2160, 1],
];

export async function fillsTheScreen(run, { Page }) {
  const tab = await run.page.page.browser().newPage();
  await tab.bringToFront();
  const page = new Page(run.kind, tab, run.server, run.page.palette);
  const here = Object.assign(Object.create(Object.getPrototypeOf(run)), run, { page });
  const first = run.native.replay("").pixels;
  try {
    for (const [name, width, height, ratio] of SCREENS) {
      await tab.setViewport({ width, height, deviceScaleFactor: ratio });
      await page.open();
      await page.waitFor(() => document.body.dataset.input === "waiting", `${name}: the program waiting`);
      const m = await tab.evaluate(() => {
        const box = (id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
        };
        const c = document.getElementById("screen");
        return { dpr: devicePixelRatio, vw: document.documentElement.clientWidth, vh: document.documentElement.clientHeight,
                 screen: box("screen"), bar: box("below"), backing: [c.width, c.height],
                 font: parseFloat(getComputedStyle(document.getElementById("fullscreen")).fontSize) };
      });
      const s = m.screen, b = m.bar;
      const beside = b.left >= s.right - 0.01;
      const below = b.top >= s.bottom - 0.01;
      // What the bar leaves, and the picture's share of its limiting dimension.
      const room = beside ? [m.vw - b.width, m.vh] : [m.vw, m.vh - b.height];
      const widthLimits = room[0] * 3 <= room[1] * 4;
      const share = widthLimits ? s.width / room[0] : s.height / room[1];
      run.figure(`fit at ${name} ${width}x${height}@${ratio}`, `${Math.round(s.width * m.dpr)}x${Math.round(s.height * m.dpr)} device px, ` +
                 `${(100 * share).toFixed(1)} % of the ${widthLimits ? "width" : "height"} the bar (${beside ? "beside" : "below"}) leaves`);
      run.ok(m.dpr === ratio && (beside || below), `${name}: the bar is ${beside ? "beside" : "below"} the workbench, clear of it`);
      run.ok(share >= 0.9, `${name}: the workbench takes ${(100 * share).toFixed(1)} % of the limiting dimension (at least 90 %)`);
      run.ok(s.left >= 0 && s.top >= 0 && s.right <= m.vw + 0.01 && s.bottom <= m.vh + 0.01 && b.right <= m.vw + 0.01 && b.bottom <= m.vh + 0.01,
             `${name}: the workbench and the bar are inside the viewport`);
      run.ok(m.backing[0] === Math.round(s.width * m.dpr) && m.backing[1] === Math.round(s.height * m.dpr),
             `${name}: the canvas holds the ${m.backing} device pixels it shows`);
      run.ok(m.font >= Math.max(14, 0.02 * height) - 0.01, `${name}: the bar's text is ${m.font} px (at least 2 % of the height)`);
      await here.sameScreen(first, `${name}: the first screen as the native program draws it`);
    }
  } finally {
    await tab.close();
    await run.page.page.bringToFront();
  }
}

// The keypad's keys as the workbench hit-tests them: strictly inside each
// box, so its outline is inert (x0 y0 x1 y1).
const KEYS = [
  ["1", 220, 180, 245, 200], ["2", 249, 180, 274, 200], ["3", 274, 180, 302, 200],
  ["4", 220, 204, 245, 224], ["5", 249, 204, 274, 224], ["6", 277, 204, 302, 224],
  ["7", 220, 228, 245, 248], ["8", 249, 228, 274, 248], ["9", 277, 228, 302, 248],
  ["-", 220, 252, 245, 272], ["0", 249, 252, 274, 272], ["+", 277, 252, 302, 272],
];
const CLEAR = [370, 150];
// A click as the page's pointer gives it: a move, a press and a release, each
// taken at a poll of its own.
const clickLines = (x, y) => `move ${x} ${y}\npress left\nrelease left\n`;

// At a fractional factor a press on the outermost device pixel of each key's
// edge pixels, and on its outline's, does what the native program does with
// a click on that screen pixel: the page maps input back as it draws.
export async function edgesAtAFractionalFactor(run, { Page }) {
  const tab = await run.page.page.browser().newPage();
  await tab.bringToFront();
  const page = new Page(run.kind, tab, run.server, run.page.palette);
  const here = Object.assign(Object.create(Object.getPrototypeOf(run)), run, { page });
  try {
    await tab.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1.25 });
    await page.open();
    await page.waitFor(() => document.body.dataset.input === "waiting", "the program waiting");
    const [px, py, pw, ph, dpr] = await tab.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect(), d = devicePixelRatio;
      return [Math.round(r.left * d), Math.round(r.top * d), Math.round(r.width * d), Math.round(r.height * d), d];
    });
    if (!run.ok(pw % 640 !== 0, `a fractional factor: ${pw}x${ph} device px at ${dpr} per CSS px`)) return;
    // The CSS position of the middle of device pixel (first or last) of
    // those that show screen pixel (x, y): at this factor some screen
    // pixels are shown by one device pixel only, so every press goes there.
    const device = (s, size, screen, last) => Math.ceil(((s + (last ? 1 : 0)) * size) / screen) - (last ? 1 : 0);
    const at = (x, y, last) => [(px + device(x, pw, 640, last) + 0.5) / dpr, (py + device(y, ph, 480, last) + 0.5) / dpr];
    const press = async (cx, cy) => {
      const seen = await page.events();
      await tab.mouse.click(cx, cy);
      await page.settled(seen);
    };
    await press(...at(300, 200, false));
    let script = clickLines(300, 200);
    for (const [label, x0, y0, x1, y1] of KEYS) {
      await press(...at(...CLEAR, false));
      script += clickLines(...CLEAR);
      // The outline's corner, the key's first pixel from its outer edge, its
      // last one, the outline's far corner.
      for (const [x, y, last] of [[x0, y0, false], [x0 + 1, y0 + 1, false], [x1 - 1, y1 - 1, true], [x1, y1, true]]) {
        await press(...at(x, y, last));
        script += clickLines(x, y);
      }
      await here.sameScreen(run.native.replay(script).pixels, `at ${pw}x${ph} the edges of key ${label} type as the native program's clicks there`);
    }
  } finally {
    await tab.close();
    await run.page.page.bringToFront();
  }
}
