// The page takes what it shares with the program from shared.js, which the
// build prints from the program's own tables (web/page_contract.h): a copy
// of the site whose shared.js says otherwise behaves otherwise (the fit's
// words for the picture's width and height traded, a resource renamed), and
// the one file holds the site's shared.js. Called from page_test.mjs with
// its helpers (Page).
import fs from "node:fs";
import path from "node:path";

export async function sharedValues(run, { Page }, site, oneFile) {
  const shared = fs.readFileSync(path.join(site, "shared.js"), "utf8");
  const inlined = shared.replace(/^export /gm, "");
  run.ok(fs.readFileSync(oneFile, "utf8").includes(inlined), "the one file holds the site's shared.js");

  // The copy: the site's files but shared.js, which each case writes.
  const copy = fs.mkdtempSync(path.join(run.server.root, "altered-"));
  for (const f of fs.readdirSync(site)) {
    if (f !== "shared.js" && f !== "sw.js") fs.symlinkSync(path.resolve(site, f), path.join(copy, f));
  }
  const url = run.server.url(`${path.basename(copy)}/index.html`);
  const page = run.page;

  await page.open();
  const fit = await page.data("fit");
  const word = (name) => Number(new RegExp(`\\b${name}: (\\d+),`).exec(shared)[1]);
  const [w, h] = [word("pictureW"), word("pictureH")];
  fs.writeFileSync(path.join(copy, "shared.js"),
                   shared.replace(`pictureW: ${w},`, `pictureW: ${h},`).replace(`pictureH: ${h},`, `pictureH: ${w},`));
  await page.openUrl(url);
  const traded = fit.split("x").reverse().join("x");
  run.ok(await page.data("fit") === traded, `a shared.js with the picture's words traded: the fit ${traded}, not ${fit}`);

  const first = /RESOURCES = Object\.freeze\(\["([^"]+)"/.exec(shared)[1];
  fs.writeFileSync(path.join(copy, "shared.js"), shared.replace(`"${first}"`, `"renamed-${first}"`));
  await page.page.goto(url);
  if (await page.waitFor(() => document.getElementById("message").textContent !== "", "the word of a missing resource")) {
    const said = await page.message();
    run.ok(said.includes(`resources/renamed-${first}`), `a shared.js naming another resource: the page loads that one (${said})`);
  }
  fs.rmSync(copy, { recursive: true });
}
