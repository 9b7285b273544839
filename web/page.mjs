// Puts the program inside its page: the loader as an inline script, the wasm as the text of script
// elements that never run, so that a first visit costs one request, not a page and then its program (a
// round trip saved: over half a second on a slow phone network). The page's one external script,
// <script src="..."></script>, is where they go.
// The service worker keeps the program apart again for later visits (web/sw.js): between the page's
// two markers below it finds the parts and the loader, script id="brindelLoader".
// The page is written in UTF-16 (little-endian, after the byte order mark, which every browser obeys
// over the server's charset) and the wasm two bytes a character: its bytes on the wire are the wasm's
// own, and the HTML parser reads half as many characters, none of them to decode, as it would one a
// byte in UTF-8 (where bytes 0x80 and up are two). Each character is the two bytes, little-endian, XOR
// a mask of one key byte twice, the key chosen for each build so that the fewest characters need an
// escape: those the parser would not give back as they are (NUL and CR; "<", which could end the
// element; a lone surrogate, which decoding replaces) and the escape itself, each written as ESCAPE
// followed by the character XOR 0x2000. The same key in both bytes keeps a run of bytes the same
// characters wherever it starts, which the compressor wants.
import { readFile, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import path from "node:path";

const ESCAPE = 0x0001;
const ESCAPED = 0x2000;
// Characters the HTML parser would not give back as they are in a script element's text.
const needsEscape = (c) => c === 0 || c === 0x0d || c === 0x3c || c === ESCAPE || (c >= 0xd800 && c < 0xe000);

// The characters of bytes as the page holds them, with the key of the mask.
export function programText(bytes, key) {
  const mask = key * 0x101;
  const codes = [];
  for (let i = 0; i < bytes.length; i += 2) {
    const c = (bytes[i] | ((i + 1 < bytes.length ? bytes[i + 1] : 0) << 8)) ^ mask;
    if (needsEscape(c)) codes.push(ESCAPE, c ^ ESCAPED);
    else codes.push(c);
  }
  let out = "";
  for (let i = 0; i < codes.length; i += 8192) out += String.fromCharCode(...codes.slice(i, i + 8192));
  return out;
}

// The key whose mask leaves the fewest characters to escape in the whole program.
export function programKey(wasm) {
  const count = new Uint32Array(65536);
  for (let i = 0; i < wasm.length; i += 2) ++count[wasm[i] | ((i + 1 < wasm.length ? wasm[i + 1] : 0) << 8)];
  let best = 0;
  let fewest = Infinity;
  for (let key = 0; key < 256; ++key) {
    const mask = key * 0x101;
    let n = count[mask] + count[mask ^ 0x0d] + count[mask ^ 0x3c] + count[mask ^ ESCAPE];
    for (let c = 0xd800; c < 0xe000; ++c) n += count[c ^ mask];
    if (n < fewest) (fewest = n), (best = key);
  }
  return best;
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
  // A part: n bytes, as the text of the element before this script (web/page.mjs). The characters are
  // written as they are, two bytes each, in the machine's order: every browser's is little-endian.
  Module.brindelProgramPart = function (n, key, last) {
    var element = document.currentScript.previousElementSibling;
    var text = element.text;
    element.remove();
    var units = new Uint16Array((n + 1) >> 1), mask = key * 0x101, j = 0;
    for (var i = 0; i < text.length; ++i) {
      var c = text.charCodeAt(i);
      if (c === ${ESCAPE}) c = text.charCodeAt(++i) ^ ${ESCAPED};
      units[j++] = c ^ mask;
    }
    var bytes = new Uint8Array(units.buffer, 0, n);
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
  const key = programKey(wasm);
  let out = "";
  for (let at = 0; at < wasm.length; at += PART) {
    const part = wasm.subarray(at, at + PART);
    const last = at + PART >= wasm.length ? ",1" : "";
    out += `\n<script type="application/octet-stream">${programText(part, key)}</script>`;
    out += `<script>Module.brindelProgramPart(${part.length},${key}${last})</script>`;
  }
  return out;
}

// The page's bytes: UTF-16, little-endian, after its byte order mark; and back.
export const pageBytes = (text) => Buffer.from("\ufeff" + text, "utf16le");
export function pageText(bytes) {
  return bytes[0] === 0xff && bytes[1] === 0xfe ? bytes.subarray(2).toString("utf16le") : bytes.toString("utf8");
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
  return pageBytes(page.replace(tags[0], () => inline));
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
