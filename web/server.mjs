// A tiny static server for the phone build (node's http module, no packages): GET and HEAD of the files
// under a root, with the MIME types browsers insist on.
// A file with a precompressed twin (FILE.br, FILE.gz, written by web/precompress.mjs) is sent as that
// twin when the browser accepts it. Names carrying a content hash (name.0123abcd.png) never change
// and are cached for a year; every other file is revalidated with its ETag, so an unchanged file costs
// a 304 and a new build shows on the next load.
// Usage: node web/server.mjs --root DIR [--port N] [--host ADDR]; port 0 picks a free one.
// Imported by the browser tests and the web benchmark, which start it in their own process.
import { createHash } from "node:crypto";
import { createServer } from "node:http";
import { createReadStream, promises as fs } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json; charset=utf-8",
  ".json": "application/json; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".ico": "image/x-icon",
  ".css": "text/css; charset=utf-8",
  ".txt": "text/plain; charset=utf-8",
};

export function mimeType(file) {
  return TYPES[path.extname(file).toLowerCase()] || "application/octet-stream";
}

// Resolves a request path under root; null for anything that would leave it.
export function resolveUnder(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath.split("?")[0].split("#")[0]);
  } catch {
    return null;
  }
  if (decoded.includes("\0")) return null;
  const full = path.resolve(root, "." + path.posix.normalize("/" + decoded));
  if (full !== root && !full.startsWith(root + path.sep)) return null;
  return full;
}

// Hashed names as the build writes them: a dot, at least 8 hex digits, a dot, the extension.
export function isHashedName(file) {
  return /\.[0-9a-f]{8,}\.[a-z0-9]+$/.test(path.basename(file));
}

// The encodings of Accept-Encoding with a non-zero weight.
export function acceptedEncodings(header) {
  const out = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) out.add(name);
  }
  return out;
}

const TWINS = [
  ["br", ".br"],
  ["gzip", ".gz"],
];

async function statFile(file) {
  try {
    const st = await fs.stat(file);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

// What answers a request for `file`: the file itself or its precompressed twin, with an ETag that
// changes with the content the browser ends up with.
async function pick(file, st, acceptEncoding) {
  const accepted = acceptedEncodings(acceptEncoding);
  for (const [encoding, ext] of TWINS) {
    if (!accepted.has(encoding)) continue;
    const twin = await statFile(file + ext);
    if (twin) return { path: file + ext, st: twin, encoding };
  }
  return { path: file, st, encoding: null };
}

function etagOf(choice) {
  const h = createHash("sha1").update(`${choice.path}:${choice.st.size}:${choice.st.mtimeMs}`).digest("hex");
  return `"${h.slice(0, 20)}"`;
}

export function startServer({ root, port = 8080, host = "127.0.0.1", quiet = true } = {}) {
  const base = path.resolve(root);
  const server = createServer(async (req, res) => {
    const send = (status, text) => {
      res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
      res.end(req.method === "HEAD" ? undefined : text);
    };
    if (req.method !== "GET" && req.method !== "HEAD") return send(405, "method not allowed\n");
    let file = resolveUnder(base, req.url || "/");
    if (!file) return send(400, "bad path\n");
    try {
      let st = await fs.stat(file);
      if (st.isDirectory()) {
        file = path.join(file, "index.html");
        st = await fs.stat(file);
      }
      // The twins are served in place of their file, never asked for by name.
      if (TWINS.some(([, ext]) => file.endsWith(ext)) && (await statFile(file.slice(0, -3)))) {
        return send(404, "not found\n");
      }
      const choice = await pick(file, st, req.headers["accept-encoding"]);
      const etag = etagOf(choice);
      const headers = {
        "Content-Type": mimeType(file),
        // A hashed name is that content for ever; anything else is checked on each load (a 304 when
        // unchanged); offline, the service worker answers.
        "Cache-Control": isHashedName(file) ? "public, max-age=31536000, immutable" : "no-cache",
        ETag: etag,
        Vary: "Accept-Encoding",
        "X-Content-Type-Options": "nosniff",
      };
      if (choice.encoding) headers["Content-Encoding"] = choice.encoding;
      const match = String(req.headers["if-none-match"] || "")
        .split(",")
        .map((t) => t.trim().replace(/^W\//, ""));
      if (match.includes(etag) || match.includes("*")) {
        res.writeHead(304, headers);
        if (!quiet) console.log(`${req.method} ${req.url} 304`);
        return res.end();
      }
      headers["Content-Length"] = choice.st.size;
      res.writeHead(200, headers);
      if (req.method === "HEAD") return res.end();
      createReadStream(choice.path).pipe(res);
      if (!quiet) console.log(`${req.method} ${req.url} 200${choice.encoding ? " " + choice.encoding : ""}`);
    } catch {
      send(404, "not found\n");
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      const { port: bound } = server.address();
      resolve({ server, url: `http://${host.includes(":") ? `[${host}]` : host}:${bound}/` });
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = { root: null, port: 8080, host: "127.0.0.1", quiet: true };
  for (let i = 0; i < args.length; ++i) {
    const k = args[i];
    const v = args[i + 1];
    if (k === "--root" && v) (opt.root = v), ++i;
    else if (k === "--port" && v && /^\d+$/.test(v)) (opt.port = Number(v)), ++i;
    else if (k === "--host" && v) (opt.host = v), ++i;
    else if (k === "--verbose") opt.quiet = false;
    else {
      console.error("usage: node web/server.mjs --root DIR [--port N] [--host ADDR] [--verbose]");
      process.exit(2);
    }
  }
  if (!opt.root) {
    console.error("web/server.mjs: --root DIR is needed");
    process.exit(2);
  }
  startServer(opt).then(
    ({ url }) => console.log(`Brindel is served at ${url}  (Ctrl+C to stop)`),
    (e) => {
      if (e.code === "EADDRINUSE")
        console.error(`Port ${opt.port} is taken on ${opt.host}: use another with --port N (./brindel web --port 8081).`);
      else console.error(`web/server.mjs: cannot listen on ${opt.host}:${opt.port}: ${e.message}`);
      process.exit(1);
    },
  );
}
