// Save picture for print: at 2x and 4x each screen pixel is a block of
// that many pixels square of its VGA colour (nearest neighbour), the same
// screen as the native program's; the default stays the exact 640x480.
// Called from page_test.mjs with the demonstration's native screen.

import fs from "node:fs";
import zlib from "node:zlib";

// An indexed PNG of any size with unfiltered rows, as { width, height,
// palette, rows }; throws on anything else.
function readIndexedPng(file) {
  const data = fs.readFileSync(file);
  let header = null, palette = null;
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    const kind = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9] };
    else if (kind === "PLTE") palette = Buffer.from(body);
    else if (kind === "IDAT") idat.push(body);
    at += 12 + length;
  }
  if (!header || header.depth !== 8 || header.colour !== 3) throw new Error(`${file}: not an 8-bit indexed PNG`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = header.width + 1;
  if (raw.length !== stride * header.height) throw new Error(`${file}: ${raw.length} bytes of rows`);
  for (let y = 0; y < header.height; ++y) if (raw[y * stride] !== 0) throw new Error(`${file}: row ${y} is filtered`);
  return { ...header, palette, at: (x, y) => raw[y * stride + 1 + x] };
}

export async function largerPictures(run, expected) {
  const { page } = run;
  for (const scale of [2, 4]) {
    await page.page.select("#picture-scale", String(scale));
    const file = await run.download(`save picture at ${scale}x`, ".png", () => page.clickElement("save-picture"));
    if (!file) continue;
    const png = readIndexedPng(file);
    let wrong = 0;
    for (let y = 0; y < png.height; ++y) {
      for (let x = 0; x < png.width; ++x) {
        if (png.at(x, y) !== expected[Math.floor(y / scale) * 640 + Math.floor(x / scale)]) ++wrong;
      }
    }
    run.ok(png.width === 640 * scale && png.height === 480 * scale && png.palette.equals(page.palette) && wrong === 0,
           `the picture saved at ${scale}x is ${png.width}x${png.height} in the VGA palette, each screen pixel a ${scale}x${scale} block (${wrong} pixels differ)`);
  }
  await page.page.select("#picture-scale", "1");
}
