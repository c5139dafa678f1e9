// Printing: the page printed to PDF by the browser is one A4 landscape page
// holding the workbench's picture alone (no bar, no pointer): pdfinfo says
// one page, pdfimages lists one picture, the screen at 4x4 pixels a pixel;
// the page's own fit is back afterwards. Called from
// page_test.mjs with its helpers (Page) and a fresh folder.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export async function printed(run, { Page }, work) {
  if (run.kind !== "chrome") {
    console.log(`note ${run.kind}: printing to PDF is checked in chromium only`);
    return;
  }
  const folder = fs.mkdtempSync(path.join(work, "print-"));
  const tab = await run.page.page.browser().newPage();
  await tab.bringToFront();
  const page = new Page(run.kind, tab, run.server, run.page.palette);
  try {
    await page.open();
    await page.click(500, 15);  // the demonstration's keypad, with the pointer over the screen
    const shown = [2560, 1920, await tab.evaluate(() => getComputedStyle(document.getElementById("pointer")).visibility)];
    const file = path.join(folder, "page.pdf");
    fs.writeFileSync(file, await tab.pdf({ preferCSSPageSize: true, printBackground: true }));
    const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
    const pages = /^Pages:\s+(\d+)/m.exec(info);
    const size = /^Page size:\s+([\d.]+) x ([\d.]+)/m.exec(info);
    run.ok(pages && pages[1] === "1", `printed: one page (${pages && pages[1]})`);
    run.ok(size && Math.abs(Number(size[1]) - 841.89) < 1 && Math.abs(Number(size[2]) - 595.28) < 1, `printed: A4 landscape (${size && size.slice(1)})`);
    const images = execFileSync("pdfimages", ["-list", file], { encoding: "utf8" }).split("\n").slice(2).filter((l) => l.trim())
      .map((l) => l.trim().split(/\s+/)).filter((f) => f[2] === "image").map((f) => [Number(f[3]), Number(f[4])]);
    run.ok(shown[2] === "visible", "the pointer is over the screen when the page is printed");
    await page.waitFor(() => document.getElementById("screen").width !== 2560, "the page's own fit after printing");
    run.ok(images.length === 1 && images[0][0] === shown[0] && images[0][1] === shown[1],
           `printed: the workbench's picture alone at 4 pixels per screen pixel, ${shown[0]}x${shown[1]}, no pointer (images: ${JSON.stringify(images)})`);
  } finally {
    await tab.close();
    await run.page.page.bringToFront();
  }
}
