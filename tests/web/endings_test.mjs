// How the page ends a session and what it says: every ending the workbench
// has in the page (the exit button, the nineteenth charge, a floating-point
// overflow) named in dataset.reason and said under the screen in the page's
// language; a lesson cut short by the end is done; full screen keeps the bar
// (the way back, the messages) in view, and a browser without full screen
// says so. Called from page_test.mjs with its run and its helpers (Page,
// linkData).

const DEMO = [500, 15];
const OK = [370, 255];
const EXIT = [40, 15];

// Nineteen charges in the field, then an action the end never reaches.
function nineteenCharges() {
  const lines = [];
  for (let i = 0; i < 19; ++i) lines.push(`charge ${60 + (i % 10) * 50} ${i < 10 ? 120 : 300} ${i % 2 ? -5 : 5}`);
  return lines.join("\n") + "\nclick 500 15\n";
}

// A page whose browser speaks the language given.
async function pageIn(run, Page, language) {
  const tab = await run.page.page.browser().newPage();
  await tab.evaluateOnNewDocument((l) => {
    Object.defineProperty(Navigator.prototype, "language", { get: () => l, configurable: true });
  }, language);
  // A tab in the background gets no animation frames.
  await tab.bringToFront();
  return new Page(run.kind, tab, run.server, run.page.palette);
}

export async function endings(run, { Page, linkData }) {
  const cases = [
    // reason, how it is reached, the words the English and the Russian sentence hold
    { reason: "exit-button", lesson: `click ${EXIT[0]} ${EXIT[1]}\nclick 500 15\n`, en: "exit button", ru: "кнопкой «выход»" },
    { reason: "charge-limit", lesson: nineteenCharges(), en: "nineteenth charge", ru: "девятнадцатый заряд" },
    { reason: "overflow", overflow: true, en: "floating-point overflow", ru: "переполнение" },
  ];
  for (const language of ["en", "ru"]) {
    const page = await pageIn(run, Page, language === "ru" ? "ru-RU" : "en-US");
    // The run's checks, on this page.
    const here = Object.assign(Object.create(Object.getPrototypeOf(run)), run, { page });
    try {
      for (const c of cases) {
        const what = `${language}: the ending ${c.reason}`;
        if (c.lesson) {
          // Such a lesson may end before the page has said it runs.
          await page.page.goto(run.server.url(`web/index.html?pace=0#lesson=${linkData(c.lesson)}`));
        } else {
          // The test-only injection: the next build meets an overflow at its first step.
          await page.open();
          await page.page.evaluate(() => window.Module._equipot_test_overflow_at_next_build());
          await page.click(...DEMO);
          const [ox, oy] = await page.at(...OK);
          await page.page.mouse.click(ox, oy);
        }
        await page.waitFor(() => document.body.dataset.state === "ended", `${what}: the session's end`);
        const shown = await page.page.evaluate(() => ({
          reason: document.body.dataset.reason || "",
          lesson: document.body.dataset.lesson || "",
          said: document.getElementById("ended").textContent,
          visible: document.getElementById("ended").offsetHeight > 0,
          offered: !document.getElementById("new-session").hidden,
        }));
        run.ok(shown.reason === c.reason, `${what}: dataset.reason is ${shown.reason}`);
        run.ok(shown.said.includes(c[language]) && shown.visible, `${what}: the page says why: ${JSON.stringify(shown.said)}`);
        run.ok(shown.offered, `${what}: a new session is offered`);
        if (c.lesson) {
          run.ok(shown.lesson === "done", `${what}: the lesson the end cut short is done (${shown.lesson})`);
          await here.sameScreen(run.native.replay(c.lesson).pixels, `${what}: the last screen is the native replay's`);
        }
      }
      // A new session forgets the last one's ending.
      await page.clickElement("new-session");
      await page.waitFor(() => document.body.dataset.state === "running", `${language}: the new session`);
      const after = await page.page.evaluate(() => ["reason" in document.body.dataset, document.getElementById("ended").textContent]);
      run.ok(!after[0] && after[1] === "", `${language}: a new session has no reason and says nothing of the last: ${after}`);
    } finally {
      await page.page.close();
      await run.page.page.bringToFront();
    }
  }
}

// Full screen keeps the bar, with the way back, and the messages in view.
export async function fullScreen(run, { Page }) {
  const { page } = run;
  await page.open();
  await page.clickElement("fullscreen");
  const entered = await page.waitFor(() => document.body.dataset.fullscreen === "yes", "full screen");
  if (entered) {
    const seen = await page.page.evaluate(() => {
      const inView = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return r.width > 0 && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
      };
      return { button: inView("fullscreen"), label: document.getElementById("fullscreen").textContent, message: inView("message"),
               screen: inView("screen") };
    });
    run.ok(seen.button && seen.label === "Leave full screen", `full screen shows its way back on the bar: ${JSON.stringify(seen.label)}`);
    run.ok(seen.message && seen.screen, "full screen shows the workbench and the message line");
    await page.clickElement("fullscreen");
    await page.waitFor(() => document.body.dataset.fullscreen === "no", "full screen left by its button");
    run.ok(await page.page.$eval("#fullscreen", (b) => b.textContent) === "Full screen", "the button leaves full screen");
  }
  // Where the browser has none, the button says so.
  const old = await page.page.browser().newPage();
  await old.evaluateOnNewDocument(() => {
    delete Element.prototype.requestFullscreen;
    delete Element.prototype.webkitRequestFullscreen;
  });
  await old.bringToFront();
  const bare = new Page(run.kind, old, run.server, page.palette);
  try {
    await bare.open();
    await bare.clickElement("fullscreen");
    await bare.waitFor(() => document.getElementById("message").textContent !== "", "the word that there is no full screen");
    run.ok((await bare.message()).includes("cannot show the page in full screen"), `without full screen the button says so: ${await bare.message()}`);
  } finally {
    await old.close();
    await page.page.bringToFront();
  }
}
