// Figures of the phone build, printed as lines: the bytes a first visit loads (raw and gzip), the time
// from navigation to the first frame on localhost, and whole-screen 1080x2400 redraw and blit in
// Debian's Chromium. Run by bench/web_bench.sh, which builds the web preset first.
// Goals: at most 600 kB gzip for the first visit; first frame within 300 ms.
import { readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";

import { startServer } from "../web/server.mjs";
import { chromiumPath, LAUNCH_ARGS } from "../tests/e2e/browser.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const DIST = process.env.BRINDEL_WEB_DIST || path.join(ROOT, "build/web/dist");
const LOADS = Number(process.env.BRINDEL_WEB_LOADS || 7);
const MIN_MS = Number(process.env.BRINDEL_WEB_ROUND_MS || 40);

const kB = (n) => (n / 1000).toFixed(1) + " kB";
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Every response the server sends, by path, so the first visit is counted as the browser made it
// (the page, the program, the manifest and icons, and the service worker's own copy of every file).
const served = [];
const { server, url } = await startServer({ root: DIST, port: 0 });
server.on("request", (req, res) => {
  res.on("finish", () => {
    if (res.statusCode === 200 && req.method === "GET") served.push(new URL(req.url, url).pathname);
  });
});

const gzipSizes = new Map();
function sizesOf(urlPath) {
  const file = path.join(DIST, urlPath.endsWith("/") ? urlPath + "index.html" : urlPath);
  if (!gzipSizes.has(file)) {
    const bytes = readFileSync(file);
    gzipSizes.set(file, { raw: statSync(file).size, gzip: gzipSync(bytes, { level: 9 }).length });
  }
  return gzipSizes.get(file);
}

const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: LAUNCH_ARGS });
const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };

async function firstFrame(page) {
  await page.waitForFunction(() => window.brindel && brindel.firstFrameAt() > 0, null, { timeout: 20000 });
  return page.evaluate(() => brindel.firstFrameAt());
}

try {
  // 1. First visit: a fresh profile, until the service worker holds its copy.
  {
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    served.length = 0;
    await page.goto(url);
    await firstFrame(page);
    // Ready once installed, that is once its copy of every file has been fetched.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await new Promise((r) => setTimeout(r, 200)); // the server's last "finish" events
    let raw = 0, gzip = 0;
    const byPath = new Map();
    for (const p of served) {
      const s = sizesOf(p);
      raw += s.raw;
      gzip += s.gzip;
      byPath.set(p, (byPath.get(p) || 0) + 1);
    }
    console.log(`web first visit: ${served.length} responses, ${kB(raw)} raw, ${kB(gzip)} gzip (goal <= 600 kB gzip)`);
    for (const [p, n] of [...byPath].sort()) {
      const s = sizesOf(p);
      console.log(`  ${p.padEnd(32)} ${String(n).padStart(2)}x ${kB(s.raw).padStart(10)} raw ${kB(s.gzip).padStart(10)} gzip`);
    }
    await context.close();
  }

  // 2. Navigation to first frame on localhost: cold (new profile each time) and from the worker's cache.
  {
    const cold = [];
    for (let i = 0; i < LOADS; ++i) {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      await page.goto(url);
      cold.push(await firstFrame(page));
      await context.close();
    }
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await page.goto(url);
    await firstFrame(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cached = [];
    for (let i = 0; i < LOADS; ++i) {
      await page.reload();
      cached.push(await firstFrame(page));
    }
    await context.close();
    const fmt = (xs) => `median ${median(xs).toFixed(0)} ms, best ${Math.min(...xs).toFixed(0)} ms, worst ${Math.max(...xs).toFixed(0)} ms`;
    console.log(`web load to first frame, first visit (${LOADS} loads): ${fmt(cold)} (goal <= 300 ms)`);
    console.log(`web load to first frame, later visits (${LOADS} loads): ${fmt(cached)}`);
  }

  // 3. Whole-screen frames at 1080x2400 (one CSS pixel per pixel), on the title and play screens.
  {
    const context = await browser.newContext({ viewport: { width: 1080, height: 2400 }, deviceScaleFactor: 1, hasTouch: true });
    const page = await context.newPage();
    await page.goto(url);
    await firstFrame(page);
    const size = await page.evaluate(() => brindel.pixelSize());
    const tap = async (name) => {
      const r = await page.evaluate((n) => brindel.rectOf(n), name);
      await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
    };
    const measure = async (screenName) => {
      await page.evaluate((n) => brindel.benchFullFrames(n, 0), 5); // warm-up: glyph caches, JIT
      // Rounds of frames per part, interleaved, so drift hits every part alike; median of rounds. Each
      // round lasts MIN_MS or more, for the page's coarse clock (0.1 ms steps with jitter).
      const { rounds, counts } = await page.evaluate((minMs) => {
        const counts = [0, 1, 2].map((part) => {
          let n = 1;
          while (brindel.benchFullFrames(n, part) < minMs && n < 1 << 12) n *= 2;
          return n;
        });
        const out = [[], [], []];
        for (let r = 0; r < 8; ++r) for (const part of [0, 1, 2]) out[part].push(brindel.benchFullFrames(counts[part], part) / counts[part]);
        return { rounds: out, counts };
      }, MIN_MS);
      const [both, redraw, blit] = rounds.map(median);
      console.log(
        `web full ${size[0]}x${size[1]} frame, ${screenName}: redraw + blit ${both.toFixed(2)} ms ` +
          `(redraw ${redraw.toFixed(2)} ms, blit ${blit.toFixed(2)} ms), median of 8 rounds of ${counts.join(", ")} frames`,
      );
    };
    await measure("Title");
    for (const name of ["Alice", "Bob"]) {
      await tap("playerInput");
      await page.keyboard.type(name);
      await page.keyboard.press("Enter");
    }
    await tap("GoToMode");
    await page.waitForFunction(() => brindel.screen() === "Modes");
    await tap("GoToPlay");
    await page.waitForFunction(() => brindel.screen() === "Play");
    await measure("Play with its first panel");
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
