// The site's files, from the page itself, from the network or from the one
// file (equipot.html); streams read piece by piece, and raw DEFLATE inflated
// by the browser.

// How much of a DEFLATE stream is inflated at a time: DEFLATE makes at most
// about a thousand bytes of each, so a bomb never runs ahead of the reader
// by more than a megabyte.
const INFLATE_SLICE = 1024;

// The files the page holds in #equipot-files, each raw DEFLATE in base64:
// the site's page the program and its resources, the one file every file
// of the site (data-holds="all"), so that it fetches nothing.
const held = document.getElementById("equipot-files");
const embedded = held ? JSON.parse(held.textContent) : {};
export const wholeFile = held !== null && held.dataset.holds === "all";

function base64Bytes(text) {
  if (typeof Uint8Array.fromBase64 === "function") return Uint8Array.fromBase64(text);
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

// A file the page holds, inflated as it is read: the page's own program
// (equipot.wasm, equipot.js), so written whole rather than a slice at a time
// (and not through a Blob, whose stream costs more than the inflating). The
// resources go through siteFile, whose fault a missing one shows as a message.
export function heldFile(name) {
  if (!(name in embedded)) throw new Error(`${name}: not in this page`);
  const inflate = new DecompressionStream("deflate-raw");
  const writer = inflate.writable.getWriter();
  // A fault shows on the readable side, where the file is read.
  writer.write(base64Bytes(embedded[name])).catch(() => {});
  writer.close().catch(() => {});
  return inflate.readable;
}

export async function collect(chunks) {
  const parts = [];
  let size = 0;
  for await (const part of chunks) {
    parts.push(part);
    size += part.length;
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    bytes.set(p, at);
    at += p.length;
  }
  return bytes;
}

// A file of the site, as pieces: from the page if it holds it, else over
// the network (the one file has no other).
export async function* siteFile(name) {
  if (name in embedded) {
    yield* inflated(base64Bytes(embedded[name]));
    return;
  }
  if (wholeFile) throw new Error(`${name}: not in this file`);
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  yield* pieces(response.body);
}

// The pieces of a stream; the stream is cancelled when the reading stops.
export async function* pieces(stream) {
  const reader = stream.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      yield value;
    }
  } finally {
    reader.cancel().catch(() => {});
  }
}

// Raw DEFLATE inflated by the browser, a slice at a time: a slice is
// written only when the reader has taken what the last one made.
export async function* inflated(bytes) {
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const writing = (async () => {
    for (let at = 0; at < bytes.length; at += INFLATE_SLICE) {
      await writer.ready;
      await writer.write(bytes.subarray(at, at + INFLATE_SLICE));
    }
    await writer.close();
  })();
  writing.catch(() => {});  // the reading side sees the same fault
  try {
    yield* pieces(stream.readable);
    await writing;
  } finally {
    writer.abort().catch(() => {});
  }
}
