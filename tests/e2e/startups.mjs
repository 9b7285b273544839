// Starts the phone build many times in one engine, on a first visit each time, and sorts the starts: the
// usual first frame, another first frame, a trap or an error, no start at all. The game's first frame
// depends on nothing that changes between starts (the same in every engine, pixel for pixel), so a start
// that traps or draws another picture means the engine ran the same program differently. This is how
// the WebKit start-up trap that tests/e2e/run.sh retries was traced (see there).
//   node tests/e2e/startups.mjs [ENGINE] [STARTS]    webkit and 300 by default
// WebKit needs a display (xvfb-run, or DISPLAY of an Xvfb); its JSC_* options pass through the
// environment to its web process, e.g. JSC_useConcurrentJIT=false. BRINDEL_WEB_DIST picks the build.
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { pageBytes, pageText } from "../../web/page.mjs";
import { startServer } from "../../web/server.mjs";
import { ENGINES, openTab } from "./browser.mjs";
import { DIST, sleep } from "./page.mjs";

const engine = process.argv[2] || "webkit";
const starts = Number(process.argv[3] || 300);
if (!ENGINES.includes(engine) || !(starts > 0)) {
  console.error("usage: node tests/e2e/startups.mjs [chromium|firefox|webkit] [STARTS]");
  process.exit(2);
}

// A copy of the build whose page keeps every error from its first line on (WebDriver classic reports
// none, and a trap in main comes before any script a driver could add), and hashes the framebuffer as
// soon as the first frame is drawn (the hooks come up right after it), and never reloads itself after a trap.
const early = `<script>(() => {
window.__errors = [];
// The page reloads once after a start-up trap; here every trap is to be seen, so it never does.
try { sessionStorage.setItem("brindel.restarted", "1"); } catch (e) {}
// The error with its two innermost WebAssembly frames where it has some (past a -sSAFE_HEAP=1 build's checks).
const keep = (what, error) => {
  const frames = String((error && error.stack) || "").split("\\n");
  const own = frames.filter((l) => l.includes("wasm-function") && !l.startsWith("SAFE_HEAP")).slice(0, 2);
  __errors.push(what + " at " + (own.length ? own.join(" < ") : frames[0]));
};
addEventListener("error", (e) => keep(String(e.message), e.error));
addEventListener("unhandledrejection", (e) => keep(String(e.reason), e.reason));
addEventListener("brindel-ready", () => {
  const at = Module._brindel_web_fb_pixels(), n = Module._brindel_web_fb_width() * Module._brindel_web_fb_height() * 4;
  let h = 2166136261;
  const heap = Module.HEAPU8;
  for (let i = at; i < at + n; ++i) h = Math.imul(h ^ heap[i], 16777619) >>> 0;
  window.__firstFrame = n / 4 + " px " + h.toString(16);
});
})();</script>`;
const dist = mkdtempSync(path.join(os.tmpdir(), "brindel-startups-"));
cpSync(DIST, dist, { recursive: true });
for (const twin of ["index.html.br", "index.html.gz"]) rmSync(path.join(dist, twin), { force: true });
const page = pageText(readFileSync(path.join(dist, "index.html")));
writeFileSync(path.join(dist, "index.html"), pageBytes(page.replace("<head>", "<head>" + early)));

const { server, url } = await startServer({ root: dist, port: 0 });
// One phone for every engine, so that their first frames compare (WebKit's window is never narrower).
const size = { width: 448, height: 915, scale: 2 };
let tab = await openTab(engine, size);
const frames = new Map(); // first frame's hash: starts
const failures = []; // [start, what]
try {
  await tab.goto(url);
  for (let i = 0; i < starts; ++i) {
    let state = { frame: null, errors: [] };
    try {
      await tab.resetStorage(url);
      await (i % 2 ? tab.reload() : tab.goto(url));
      for (const end = Date.now() + 15000; Date.now() < end; await sleep(25)) {
        state = await tab
          .evaluate(() => ({ frame: window.__firstFrame || null, errors: window.__errors || [] }))
          .catch(() => state);
        if (state.frame || state.errors.length) break;
      }
    } catch (e) {
      state.errors = [`the browser lost its page: ${String(e.message).split("\n")[0]}`];
      await tab.close().catch(() => {});
      tab = await openTab(engine, size);
      await tab.goto(url);
    }
    if (state.errors.length) failures.push([i, state.errors.join("; ")]);
    else if (!state.frame) failures.push([i, "no first frame in 15 s"]);
    else frames.set(state.frame, (frames.get(state.frame) || 0) + 1);
  }
} finally {
  await tab.close().catch(() => {});
  server.close();
  rmSync(dist, { recursive: true, force: true });
}

const drawn = [...frames].sort((a, b) => b[1] - a[1]);
const usual = drawn.length ? drawn[0][1] : 0;
console.log(`${engine}: ${starts} starts: ${usual} drew the usual first frame${drawn.length ? ` (${drawn[0][0]})` : ""}, ` +
  `${starts - usual - failures.length} another one, ${failures.length} failed`);
for (const [hash, n] of drawn.slice(1)) console.log(`  another first frame, ${n}×: ${hash}`);
for (const [i, what] of failures) console.log(`  start ${i + 1}: ${what}`);
process.exitCode = drawn.length > 1 || failures.length ? 1 : 0;
