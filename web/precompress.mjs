// Writes FILE.br (brotli, best) and FILE.gz (gzip, best: Zopfli, which any gunzip reads) beside each text
// or wasm file of a built phone build, for web/server.mjs and for any host that serves precompressed twins
// (nginx gzip_static and brotli_static, Caddy's precompressed). Browsers ask for brotli only over HTTPS,
// so a phone on the local network gets the gzip twin. A twin that would not be smaller is left out; old
// twins go.
// Usage: node web/precompress.mjs DIR    (needs Debian's zopfli)
import { execFileSync } from "node:child_process";
import { promises as fs } from "node:fs";
import path from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const COMPRESSIBLE = new Set([".html", ".js", ".mjs", ".wasm", ".webmanifest", ".json", ".svg", ".css", ".txt"]);

async function filesUnder(dir) {
  const out = [];
  for (const entry of await fs.readdir(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) out.push(...(await filesUnder(full)));
    else if (entry.isFile()) out.push(full);
  }
  return out;
}

// Zopfli's gzip, some 7 % smaller than zlib's best on the wasm; zlib's when that is smaller still.
function zopfli(file, bytes) {
  let out;
  try {
    out = execFileSync("zopfli", ["-c", "--gzip", file], { maxBuffer: 1 << 28 });
  } catch (e) {
    throw new Error(e.code === "ENOENT" ? "zopfli not found: apt-get install zopfli" : `zopfli ${file}: ${e.message}`);
  }
  const zlib = gzipSync(bytes, { level: 9 });
  return zlib.length < out.length ? zlib : out;
}

export async function precompress(dir) {
  const written = [];
  const isTwin = (f) => f.endsWith(".br") || f.endsWith(".gz");
  const files = await filesUnder(dir);
  for (const file of files.filter(isTwin)) await fs.rm(file);
  for (const file of files.filter((f) => !isTwin(f))) {
    if (!COMPRESSIBLE.has(path.extname(file).toLowerCase())) continue;
    const bytes = await fs.readFile(file);
    const br = brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
        [constants.BROTLI_PARAM_MODE]: file.endsWith(".wasm") ? constants.BROTLI_MODE_GENERIC : constants.BROTLI_MODE_TEXT,
      },
    });
    const gz = zopfli(file, bytes);
    for (const [ext, data] of [[".br", br], [".gz", gz]]) {
      if (data.length >= bytes.length) continue;
      await fs.writeFile(file + ext, data);
      written.push([path.relative(dir, file) + ext, data.length]);
    }
  }
  return written;
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const dir = process.argv[2];
  if (!dir || process.argv.length > 3) {
    console.error("usage: node web/precompress.mjs DIR");
    process.exit(2);
  }
  precompress(dir).catch((e) => {
    console.error(`precompress: ${e.message}`);
    process.exit(1);
  });
}
