// The service worker: keeps every file of the page, so that a browser that
// loaded it once can use it without a network. Written at build time with
// the list of files and a cache name made from their contents.
const CACHE = "@EQUIPOT_CACHE@";
const FILES = [
  "./",
@EQUIPOT_FILES@];

// A file's address as a URL pattern that matches it alone: this origin,
// this path and no query.
const exactly = (text) => text.replace(/[\\:*?+(){}]/g, "\\$&");
function addressAlone(file) {
  const at = new URL(file, self.location.href);
  return new URLPattern({ protocol: exactly(at.protocol.replace(/:$/, "")), hostname: exactly(at.hostname),
                          port: exactly(at.port), pathname: exactly(at.pathname), search: "" });
}

// Where the browser can, it answers the page's own files from the cache
// without starting this worker; an address with a query comes to the worker,
// which finds the page whatever its query. A browser that refuses the routes
// still has the worker answer.
function addRoutes(event) {
  if (typeof event.addRoutes !== "function") return Promise.resolve();
  try {
    return event.addRoutes(FILES.map((f) => ({
      condition: { urlPattern: addressAlone(f) },
      source: { cacheName: CACHE },
    }))).catch(() => {});
  } catch {
    return Promise.resolve();
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil(Promise.all([caches.open(CACHE).then((cache) => cache.addAll(FILES)), addRoutes(event)])
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("equipot-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The page's own files come from the cache (the page whatever its query);
// anything else of the site, a lesson, from the network, and from the cache
// when the network fails and it was fetched before.
const OWN = new Set(FILES.map((f) => new URL(f, self.location.href).href));
// The cache, opened once for every answer of this worker's life.
let opened = null;
const cache = () => opened || (opened = caches.open(CACHE));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  url.search = "";
  url.hash = "";
  if (OWN.has(url.href)) {
    event.respondWith(cache().then((c) => c.match(url.href)).then((hit) => hit || fetch(request)));
    return;
  }
  event.respondWith(
    fetch(request)
      .then((response) => {
        if (response.ok) {
          const copy = response.clone();
          cache().then((c) => c.put(request, copy));
        }
        return response;
      })
      .catch(() => cache().then((c) => c.match(request)).then((hit) => hit || Response.error())));
});
