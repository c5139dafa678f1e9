// The page takes what it shares with the program from shared.js, which the
// build prints from the program's own tables (web/page_contract.h): the
// site's page and the one file hold the build's shared.js, and a page packed
// from parts whose shared.js says otherwise behaves otherwise (the fit's
// words for the picture's width and height traded, a resource renamed).
// Called from page_test.mjs with its helpers (Page).
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const PACK = fileURLToPath(new URL("../../web/pack.py", import.meta.url));

export async function sharedValues(run, { Page }, parts, site, oneFile) {
  const shared = fs.readFileSync(path.join(parts, "shared.js"), "utf8");
  const inlined = shared.replace(/^export /gm, "");
  for (const [name, file] of [["the site's page", path.join(site, "index.html")], ["the one file", oneFile]]) {
    run.ok(fs.readFileSync(file, "utf8").includes(inlined), `${name} holds the build's shared.js`);
  }

  // The copy: the site's files but its page, packed from the page's parts
  // with the shared.js each case writes.
  const copyParts = fs.mkdtempSync(path.join(os.tmpdir(), "equipot-parts-"));
  const copy = fs.mkdtempSync(path.join(run.server.root, "altered-"));
  for (const f of fs.readdirSync(parts)) {
    if (f !== "shared.js") fs.symlinkSync(path.resolve(parts, f), path.join(copyParts, f));
  }
  for (const f of fs.readdirSync(site)) {
    if (f !== "index.html" && f !== "sw.js") fs.symlinkSync(path.resolve(site, f), path.join(copy, f));
  }
  const packWith = (text) => {
    fs.writeFileSync(path.join(copyParts, "shared.js"), text);
    execFileSync("python3", [PACK, "page", copyParts, site, path.join(copy, "index.html")], { stdio: "inherit" });
  };
  const url = run.server.url(`${path.basename(copy)}/index.html`);
  const page = run.page;
  try {
    await page.open();
    const fit = await page.data("fit");
    const word = (name) => Number(new RegExp(`\\b${name}: (\\d+),`).exec(shared)[1]);
    const [w, h] = [word("pictureW"), word("pictureH")];
    packWith(shared.replace(`pictureW: ${w},`, `pictureW: ${h},`).replace(`pictureH: ${h},`, `pictureH: ${w},`));
    await page.openUrl(url);
    const traded = fit.split("x").reverse().join("x");
    run.ok(await page.data("fit") === traded, `a shared.js with the picture's words traded: the fit ${traded}, not ${fit}`);

    // The page holds the resources the build made; one it does not hold it
    // asks the site for.
    const first = /RESOURCES = Object\.freeze\(\["([^"]+)"/.exec(shared)[1];
    packWith(shared.replace(`"${first}"`, `"renamed-${first}"`));
    await page.page.goto(url);
    if (await page.waitFor(() => document.getElementById("message").textContent !== "", "the word of a missing resource")) {
      const said = await page.message();
      run.ok(said.includes(`resources/renamed-${first}`), `a shared.js naming another resource: the page loads that one (${said})`);
    }
  } finally {
    fs.rmSync(copy, { recursive: true });
    fs.rmSync(copyParts, { recursive: true });
  }
}
