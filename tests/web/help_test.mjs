// The Help panel: opened from the bar over the screen, so that the fit
// stays as it was; in the page's language (English or Russian), showing
// help/help.html's rules, from the site (the file) and from the one file
// (the text it holds); closed by its button. Called from page_test.mjs with
// its helpers (Page).

export async function helpPanel(run, { Page }) {
  for (const [where, file] of [["site", "web/index.html"], ["one file", "equipot.html"]]) {
    for (const [language, shown, hidden, words] of [["en-US", "en", "ru", "upper half of"], ["ru-RU", "ru", "en", "верхней половиной"]]) {
      const tab = await run.page.page.browser().newPage();
      await tab.evaluateOnNewDocument((l) => {
        Object.defineProperty(Navigator.prototype, "language", { get: () => l, configurable: true });
      }, language);
      await tab.bringToFront();
      const page = new Page(run.kind, tab, run.server, run.page.palette);
      const what = `help in the ${where}, ${shown}`;
      try {
        await page.openUrl(run.server.url(file));
        await page.waitFor(() => document.body.dataset.input === "waiting", `${what}: the program waiting`);
        const before = await page.data("fit");
        await page.clickElement("help-open");
        await page.waitFor((s, h) => {
          const d = document.getElementById("help-frame").contentDocument;
          const section = (l) => d && d.querySelector(`section[lang="${l}"]`);
          return section(s) && section(s).offsetHeight > 0 && section(h) && section(h).offsetHeight === 0;
        }, `${what}: the rules in the page's language`, shown, hidden);
        const seen = await tab.evaluate((s) => {
          const panel = document.getElementById("help").getBoundingClientRect();
          const screen = document.getElementById("screen").getBoundingClientRect();
          const d = document.getElementById("help-frame").contentDocument;
          return { text: d.querySelector(`section[lang="${s}"]`).textContent, over: panel.width > screen.width / 2 && panel.height > screen.height / 2,
                   open: document.body.dataset.help };
        }, shown);
        run.ok(seen.text.includes(words) && seen.over && seen.open === "open", `${what}: the panel shows the keypad's rules over the screen`);
        run.ok(await page.data("fit") === before, `${what}: the fit stays ${before}`);
        await page.clickElement("help-close");
        run.ok(await page.data("help") === "closed" && await tab.$eval("#help", (e) => e.hidden), `${what}: its button closes it`);
      } finally {
        await tab.close();
        await run.page.page.bringToFront();
      }
    }
  }
}
