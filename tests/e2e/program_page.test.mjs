// Browser test of the program carried inside its page (web/page.mjs), in one engine a run
// (BRINDEL_ENGINE, as phone.test.mjs): a module whose memory holds every byte value, and every pair of
// bytes at both alignments (the page holds two bytes a character, some escaped), next to the
// sequences the HTML parser treats apart (NUL, CR, CR LF, "</script", "<!--"), over several parts,
// comes back byte for byte once the page has compiled and instantiated it; also where the browser cannot
// compile a stream (older Safari), from the parts put together.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { assemble } from "../../web/page.mjs";
import { startServer } from "../../web/server.mjs";
import { openTab } from "./browser.mjs";
import { ENGINE, PHONE } from "./page.mjs";

const leb = (n) => {
  const out = [];
  do {
    let b = n & 127;
    n >>>= 7;
    if (n) b |= 128;
    out.push(b);
  } while (n);
  return out;
};
const section = (id, body) => [id, ...leb(body.length), ...body];

// Every byte value in many orders, every pair at an even and at an odd offset, then the parser's
// special cases; several parts' worth.
function memoryBytes() {
  const out = [];
  for (const shift of [0, 1]) {
    if (shift) out.push(0x55);
    for (let pair = 0; pair < 65536; ++pair) out.push(pair & 255, pair >> 8);
  }
  let x = 12345;
  for (let round = 0; round < 600; ++round) {
    for (let b = 0; b < 256; ++b) {
      x = (Math.imul(x, 1103515245) + 12345) >>> 0;
      out.push(round % 2 ? b : (x >>> 16) & 255);
    }
  }
  for (const s of ["\r\n", "\r", "\0", "</script>", "</SCRIPT", "<!--", "-->", "<script>", "\u00e9"]) {
    out.push(...Buffer.from(s, "latin1"));
  }
  return Uint8Array.from(out);
}

// (module (memory (export "m") 8) (data (i32.const 0) BYTES))
function moduleOf(bytes) {
  return Uint8Array.from([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(5, [0x01, 0x00, 0x08]),
    ...section(7, [0x01, 0x01, 0x6d, 0x02, 0x00]),
    ...section(11, [0x01, 0x00, 0x41, 0x00, 0x0b, ...leb(bytes.length), ...bytes]),
  ]);
}

// A loader that takes the instance the page hands over and keeps its memory's bytes.
const LOADER = `Module.instantiateWasm({}, function (instance) {
  window.__memory = new Uint8Array(instance.exports.m.buffer);
});`;

const PAGES = {
  "streamed": "",
  "put together": "<script>delete WebAssembly.compileStreaming;</script>",
};

let dir, server, tab;

before(async () => {
  dir = mkdtempSync(path.join(os.tmpdir(), "brindel-program-page-"));
  for (const [name, first] of Object.entries(PAGES)) {
    const page = `<!DOCTYPE html><html><head><meta charset="utf-8">${first}</head><body><script src="x.js"></script></body></html>`;
    writeFileSync(path.join(dir, `${name.replace(" ", "-")}.html`), assemble(page, LOADER, moduleOf(memoryBytes())));
  }
  ({ server } = await startServer({ root: dir, port: 0 }));
  tab = await openTab(ENGINE, PHONE);
});

after(async () => {
  await tab?.close();
  server?.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

for (const name of Object.keys(PAGES)) {
  test(`${ENGINE}: the program inside the page comes back byte for byte, ${name}`, async () => {
    await tab.goto(`http://127.0.0.1:${server.address().port}/${name.replace(" ", "-")}.html`);
    await tab.waitFor(() => !!window.__memory, null, "the instance");
    const expected = Array.from(memoryBytes());
    const mismatch = await tab.evaluate((want) => {
      for (let i = 0; i < want.length; ++i) if (window.__memory[i] !== want[i]) return [i, window.__memory[i], want[i]];
      return null;
    }, expected);
    assert.equal(mismatch, null, `first wrong byte [at, got, wanted]: ${mismatch}`);
  });
}
