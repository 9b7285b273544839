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

// A first visit gets the program inside the page, one request (web/page.mjs). Later visits get it from
// here, where the page is kept without it and the loader and the wasm as files beside it: the browser
// then parses the loader and compiles the wasm off the page's thread, as they come, and may keep the
// compiled code for the next start. The page's own script is the same in both.
const PROGRAM = ["<!--brindel-program-->", "<!--/brindel-program-->"];
const LOADER = '<script id="brindelLoader">';

// The page is UTF-16 after its byte order mark (web/page.mjs), or UTF-8.
function pageText(bytes) {
  return new TextDecoder(bytes[0] === 0xff && bytes[1] === 0xfe ? "utf-16le" : "utf-8").decode(bytes);
}

function keepApart(page) {
  const start = page.indexOf(PROGRAM[0]);
  const end = page.indexOf(PROGRAM[1]);
  if (start < 0 || end < start) return null;
  const block = page.slice(start, end);
  const at = block.indexOf(LOADER);
  if (at < 0) return null;
  const loader = block.slice(at + LOADER.length, block.lastIndexOf("</script>"));
  // Each part's characters, then its size and key (web/page.mjs says how they are written).
  const parts = [
    ...block.slice(0, at).matchAll(/<script type="application\/octet-stream">([^<]*)<\/script><script>Module\.brindelProgramPart\((\d+),(\d+)/g),
  ];
  const wasm = new Uint8Array(parts.reduce((n, p) => n + Number(p[2]), 0));
  let i = 0;
  for (const [, text, size, key] of parts) {
    const units = new Uint16Array((Number(size) + 1) >> 1);
    const mask = Number(key) * 0x101;
    for (let c = 0, j = 0; c < text.length; ++c) {
      let u = text.charCodeAt(c);
      if (u === 0x0001) u = text.charCodeAt(++c) ^ 0x2000;
      units[j++] = u ^ mask;
    }
    wasm.set(new Uint8Array(units.buffer, 0, Number(size)), i);
    i += Number(size);
  }
  return {
    page: page.slice(0, start) + '<script src="brindel.js" async></script>' + page.slice(end + PROGRAM[1].length),
    loader,
    wasm,
  };
}

async function install() {
  const cache = await caches.open(CACHE);
  await cache.addAll(FILES);
  const whole = await cache.match("./");
  const apart = keepApart(pageText(new Uint8Array(await whole.arrayBuffer())));
  if (!apart) return; // an older page: kept whole
  const headers = (type) => ({ headers: { "Content-Type": type } });
  await cache.put("./brindel.js", new Response(apart.loader, headers("text/javascript; charset=utf-8")));
  await cache.put("./brindel.wasm", new Response(apart.wasm, headers("application/wasm")));
  await cache.put("./", new Response(apart.page, headers("text/html; charset=utf-8")));
}

self.addEventListener("install", (event) => {
  event.waitUntil(install().then(() => self.skipWaiting()));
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
