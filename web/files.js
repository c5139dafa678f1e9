// The site's files, from the network or from the one file (equipot.html),
// which holds them in #equipot-files; streams read piece by piece, and raw
// DEFLATE inflated by the browser.

// How much of a DEFLATE stream is inflated at a time: DEFLATE makes at most
// about a thousand bytes of each, so a bomb never runs ahead of the reader
// by more than a megabyte.
const INFLATE_SLICE = 1024;

// The one file holds the site's files, each raw DEFLATE in base64.
export const embedded = (() => {
  const e = document.getElementById("equipot-files");
  return e ? JSON.parse(e.textContent) : null;
})();

function base64Bytes(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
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

// A file of the site, as pieces: from the one file or over the network.
export async function* siteFile(name) {
  if (embedded) {
    if (!(name in embedded)) throw new Error(`${name}: not in this file`);
    yield* inflated(base64Bytes(embedded[name]));
    return;
  }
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
