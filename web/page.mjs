// Puts the program inside its page: the loader as an inline script, the wasm as the text of a script
// element that never runs, so that a first visit costs one request, not a page and then its program (a
// round trip saved: over half a second on a slow phone network). The page's one external script,
// <script src="..."></script>, is where they go.
// The service worker keeps the program apart again for later visits (web/sw.js): between the page's
// two markers below it finds the parts and the loader, script id="brindelLoader".
// The wasm is written one character a byte, as itself where the HTML parser keeps it as it is (NUL and
// CR it does not, and "<" could end the element) and as U+0100 + byte otherwise; bytes 0x80 and up
// take two bytes of UTF-8. Compressed, the page is some 5 % bigger than the wasm alone, where base64
// would be 30 %. The page reads every byte back as (character code & 255).
// Usage: node web/page.mjs PAGE LOADER.js PROGRAM.wasm OUT
import { readFile, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";

// Bytes the HTML parser would not give back as they are in a script element's text.
const ESCAPED = new Set([0x00, 0x0d, 0x3c]);

export function programText(bytes) {
  const parts = [];
  for (let i = 0; i < bytes.length; i += 8192) {
    const codes = [];
    for (const b of bytes.subarray(i, i + 8192)) codes.push(ESCAPED.has(b) ? 0x100 + b : b);
    parts.push(String.fromCharCode(...codes));
  }
  return parts.join("");
}

// What the page runs before the loader. The program comes in parts, each the text of an element
// followed by a script that hands its bytes on, so that the browser compiles the first parts while it
// still parses the next (as it would the wasm of a response); the loader runs before them.
const BEFORE = `<script>
var Module = typeof Module != "undefined" ? Module : {};
(function () {
  var parts = [], feed = null, done, compiled = null;
  var whole = new Promise(function (resolve) { done = resolve; });
  function joined() {
    return whole.then(function () {
      var n = 0, at = 0;
      parts.forEach(function (p) { n += p.length; });
      var bytes = new Uint8Array(n);
      parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
      return WebAssembly.compile(bytes);
    });
  }
  try {
    var stream = new ReadableStream({ start: function (c) { feed = c; } });
    compiled = WebAssembly.compileStreaming(new Response(stream, { headers: { "Content-Type": "application/wasm" } }));
  } catch (e) {
    feed = null;
  }
  compiled = compiled ? compiled.catch(function (e) {
    console.warn("streaming compile failed (" + e + "): compiling the whole program");
    return joined();
  }) : joined();
  Module.brindelProgramPart = function (last) {
    var element = document.currentScript.previousElementSibling;
    var text = element.text;
    element.remove();
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
    parts.push(bytes);
    if (feed) feed.enqueue(bytes);
    if (!last) return;
    if (feed) feed.close();
    done();
  };
  Module.instantiateWasm = function (imports, receive) {
    // As the loader's own: a fault of the program as it starts is the program's, not a failed start.
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) { return [instance, module]; });
    }).then(function (started) {
      parts = null;
      receive(started[0], started[1]);
    }, function (e) {
      console.warn("the program did not start: " + e);
      if (Module.onAbort) Module.onAbort(e);
    });
    return {};
  };
})();
</script>`;

// The program in parts of this many bytes.
const PART = 65536;

// An inline script ends at the first "</script" and may not hold "<!--" (the parser's escapes).
function inlineScript(code, what) {
  if (/<!--|<\/script/i.test(code)) throw new Error(`${what} holds "<!--" or "</script": it cannot go inline`);
  return `<script>${code}</script>`;
}

function programParts(wasm) {
  let out = "";
  for (let at = 0; at < wasm.length; at += PART) {
    const last = at + PART >= wasm.length;
    out += `\n<script type="application/octet-stream">${programText(wasm.subarray(at, at + PART))}</script>`;
    out += `<script>Module.brindelProgramPart(${last})</script>`;
  }
  return out;
}

export function assemble(page, loader, wasm, before = BEFORE) {
  const tags = page.match(/<script src="[^"]*"[^>]*><\/script>/g) || [];
  if (tags.length !== 1) throw new Error(`the page names ${tags.length} scripts, not the loader alone`);
  const inline =
    "<!--brindel-program-->\n" +
    before +
    programParts(wasm) +
    "\n" +
    inlineScript(loader, "the loader").replace("<script>", '<script id="brindelLoader">') +
    "\n<!--/brindel-program-->";
  return page.replace(tags[0], () => inline);
}

// The page's own comments and the whitespace and names of its scripts are bytes every first visit
// downloads: they go, with Debian's terser (NODE_PATH=/usr/share/nodejs).
async function shrink(page) {
  let minify;
  try {
    ({ minify } = createRequire(import.meta.url)("terser"));
  } catch {
    throw new Error("terser not found (apt-get install node-terser; NODE_PATH=/usr/share/nodejs)");
  }
  const scripts = async (html) => {
    let out = "";
    let at = 0;
    for (const m of html.matchAll(/<script>([\s\S]*?)<\/script>/g)) {
      const code = (await minify(m[1], { compress: { passes: 2 }, format: { comments: false } })).code;
      out += html.slice(at, m.index) + inlineScript(code, "the page's script");
      at = m.index + m[0].length;
    }
    return out + html.slice(at);
  };
  return {
    page: await scripts(
      page
        .replace(/<!--[\s\S]*?-->\n?/g, "")
        .replace(/<style>[\s\S]*?<\/style>/g, (style) => style.replace(/\/\*[\s\S]*?\*\/\n?/g, "")),
    ),
    before: await scripts(BEFORE),
  };
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [pageFile, loaderFile, wasmFile, out] = process.argv.slice(2);
  if (!out || process.argv.length > 6) {
    console.error("usage: node web/page.mjs PAGE LOADER.js PROGRAM.wasm OUT");
    process.exit(2);
  }
  try {
    const [page, loader, wasm] = await Promise.all([
      readFile(pageFile, "utf8"),
      readFile(loaderFile, "utf8"),
      readFile(wasmFile),
    ]);
    const small = await shrink(page);
    await writeFile(out, assemble(small.page, loader, wasm, small.before));
  } catch (e) {
    console.error(`page: ${e.message}`);
    process.exit(1);
  }
}
