// Service worker of the phone build: every file the game needs is cached at install, and everything is
// served from the cache first (anything else, such as an icon, is cached when first asked for), so after
// one visit the game starts with no network. The build stamps VERSION from the files' hashes;
// a new build means a new cache, and the old one is dropped once the new worker takes over.
// The install downloads nothing the page already has: its requests go through the HTTP cache, where each
// file is revalidated (a 304, no body). The page holds the program, so caching it caches the game.
const VERSION = "__VERSION__";
const CACHE = "brindel-" + VERSION;
const FILES = [
  "__FILES__",
];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("brindel-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      // Every page of the scope is the one page, whatever its name or query (a shared link).
      cache.match(request.mode === "navigate" ? "./" : request).then((hit) => {
        if (hit) return hit;
        return fetch(request).then((response) => {
          if (response.ok && response.type === "basic") cache.put(request, response.clone());
          return response;
        });
      }),
    ),
  );
});
