// The phone build's frames in the three engines players bring (Chromium, Firefox ESR, WebKit), at 1x and
// 3x (a 447 x 968 CSS px page: 447 x 968 and 1341 x 2904 pixels): a full frame and the usual partial
// frames, the reveal and one countdown second, each with its redraw and its copy to the canvas apart.
// A partial frame is the rectangle the game really redrew, replayed: redrawn and copied again in a loop.
// Then every way of copying (WebPresent.cpp: 2d, 2d-cpu, webgl) copies the same three rectangles, so
// the choice made for each engine can be checked. A copy's time includes waiting for it to land.
// Goals: WebKit's full frame at 3x within 1.3x of Chromium's; a countdown second's copy under a tenth of
// a full copy in every engine.
// Usage: node bench/web_engines.mjs [--jsonl] [--engines chromium,firefox,webkit]; bench/web_engines.sh
// builds first and gives WebKit (and Firefox's WebGL) the display they need. --jsonl prints one JSON
// figure a line for bench/run.sh instead of the tables.
import path from "node:path";
import { fileURLToPath } from "node:url";

import { startServer } from "../web/server.mjs";
import { ENGINES, openTab } from "../tests/e2e/browser.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const DIST = process.env.BRINDEL_WEB_DIST || path.join(ROOT, "build/web/dist");
const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : def;
};
const JSONL = args.includes("--jsonl");
const engines = opt("--engines", ENGINES.join(",")).split(",");
const PAGE = { width: 447, height: 968 };
const SCALES = [1, 3];
const ROUNDS = 7;
const WAYS = ["2d", "2d-cpu", "webgl"];
const NAMES = { chromium: "Chromium", firefox: "Firefox", webkit: "WebKit" };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Milliseconds a frame for each part (1 redraw, 2 copy, 0 both) of a rectangle: loops long enough for
// coarse page clocks (Firefox's is a millisecond), parts interleaved round by round, median of rounds.
function timeFrames(tab, rect, parts) {
  return tab.evaluate(
    ([rect, parts, rounds]) => {
      const counts = parts.map((part) => {
        brindel.benchFrames(2, part, rect); // warm-up: glyph caches, JIT, the texture
        let n = 1;
        while (brindel.benchFrames(n, part, rect) < 40 && n < 1 << 16) n *= 2;
        return n;
      });
      const out = parts.map(() => []);
      for (let r = 0; r < rounds; ++r) parts.forEach((part, i) => out[i].push(brindel.benchFrames(counts[i], part, rect) / counts[i]));
      return out;
    },
    [rect, parts, ROUNDS],
  ).then((rounds) => rounds.map(median));
}

async function tapControl(tab, name) {
  const r = await tab.evaluate((n) => brindel.rectOf(n), name);
  if (!r) throw new Error(`${tab.engine}: no visible ${name} on ${await tab.evaluate(() => brindel.screen())}`);
  await tab.tap(r.x + r.width / 2, r.y + r.height / 2);
}

async function load(tab, url) {
  await tab.goto(url);
  await tab.waitFor(() => window.brindel && brindel.screen() === "Title" && brindel.firstFrameAt() > 0, null, "the title screen", 30000);
}

// The redraws since `since` (page clock), largest first.
async function redrawsSince(tab, since) {
  const all = await tab.evaluate(() => brindel.redraws());
  return all.filter((r) => r.at > since).sort((a, b) => b.rect[2] * b.rect[3] - a.rect[2] * a.rect[3]);
}

async function measureEngine(engine, scale, url) {
  if (engine === "webkit") process.env.GDK_SCALE = String(scale); // MiniBrowser's device pixels
  const tab = await openTab(engine, { ...PAGE, scale });
  try {
    await load(tab, url);
    const size = await tab.evaluate(() => brindel.pixelSize());
    if (size[0] !== PAGE.width * scale) throw new Error(`${engine}: a ${size.join("x")} canvas at ${scale}x`);
    const way = await tab.evaluate(() => brindel.presentPath());
    for (const name of ["Alice", "Bob"]) {
      await tapControl(tab, "playerInput");
      await tab.waitFor(() => document.activeElement && document.activeElement.id === "nameInput", null, "the name input");
      await tab.type(name);
      await tab.press("Enter");
    }
    await tab.waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "two players");
    await tapControl(tab, "GoToMode");
    await tab.waitFor(() => brindel.screen() === "Modes", null, "the packs");
    await tapControl(tab, "GoToPlay");
    await tab.waitFor(() => brindel.screen() === "Play", null, "the play screen");
    await tapControl(tab, "CloseFirstPanel");
    await sleep(600); // animations done

    const frames = [];
    const full = [0, 0, size[0], size[1]];
    frames.push({ frame: "full frame", rect: full, ms: await timeFrames(tab, full, [1, 2, 0]) });

    // The reveal: the tap's frames, of which the largest uncovers the prompt.
    let t0 = await tab.evaluate(() => performance.now());
    await tapControl(tab, "hiddenPanel");
    await tab.waitFor(() => !brindel.elements("hiddenPanel")[0].shown, null, "the reveal");
    await sleep(100);
    const [reveal] = await redrawsSince(tab, t0);
    frames.push({ frame: "reveal", rect: reveal.rect, ms: await timeFrames(tab, reveal.rect, [1, 2, 0]) });

    // One countdown second: the frame that changes its digit, and nothing else moves.
    const digit = await tab.evaluate(() => brindel.text("timerText"));
    t0 = await tab.evaluate(() => performance.now());
    await tab.waitFor((d) => brindel.text("timerText") !== d, digit, "a countdown second");
    await sleep(100);
    const second = await redrawsSince(tab, t0);
    if (second.length !== 1) throw new Error(`${engine}: ${second.length} redraws in a countdown second`);
    frames.push({ frame: "countdown second", rect: second[0].rect, ms: await timeFrames(tab, second[0].rect, [1, 2, 0]) });

    // Every way of copying, the same rectangles (the screen shown does not matter to a copy).
    const ways = [];
    for (const asked of WAYS) {
      await load(tab, `${url}?present=${asked}`);
      const taken = await tab.evaluate(() => brindel.presentPath());
      if (taken !== asked) {
        ways.push({ way: asked, ms: null });
        continue;
      }
      const ms = [];
      for (const f of frames) ms.push((await timeFrames(tab, f.rect, [2]))[0]);
      ways.push({ way: asked, ms });
    }
    return { engine, scale, size, way, frames, ways };
  } finally {
    await tab.close();
  }
}

const fmt = (ms) => (ms === null || ms === undefined ? "-" : ms.toFixed(3));
const figure = (name, ours, anchor, unit = "ms") =>
  console.log(JSON.stringify({ figure: name, ours, anchor, ratio: anchor ? ours / anchor : null, unit }));

const { server, url } = await startServer({ root: DIST, port: 0 });
const results = [];
try {
  for (const engine of engines)
    for (const scale of SCALES) {
      process.stderr.write(`web engines: ${engine} at ${scale}x...\n`);
      results.push(await measureEngine(engine, scale, url));
    }
} finally {
  server.close();
}

const at = (engine, scale) => results.find((r) => r.engine === engine && r.scale === scale);
const goals = [];
{
  const w = at("webkit", 3), c = at("chromium", 3);
  if (w && c) {
    const ratio = w.frames[0].ms[2] / c.frames[0].ms[2];
    goals.push({ label: "WebKit full frame at 3x / Chromium's (<= 1.3)", ours: w.frames[0].ms[2], anchor: c.frames[0].ms[2], ratio, met: ratio <= 1.3 });
  }
  for (const r of results) {
    const ratio = r.frames[2].ms[1] / r.frames[0].ms[1];
    goals.push({ label: `${NAMES[r.engine]} ${r.scale}x countdown second's copy / full copy (< 0.1)`, ours: r.frames[2].ms[1], anchor: r.frames[0].ms[1], ratio, met: ratio < 0.1 });
  }
}

if (JSONL) {
  for (const r of results) {
    const where = `${NAMES[r.engine]}, ${r.scale}x ${r.size.join("x")}`;
    for (const f of r.frames) {
      figure(`${where}, ${f.frame} ${f.rect[2]}x${f.rect[3]}: redraw (${r.way})`, f.ms[0], null);
      figure(`${where}, ${f.frame} ${f.rect[2]}x${f.rect[3]}: copy (${r.way})`, f.ms[1], null);
      figure(`${where}, ${f.frame} ${f.rect[2]}x${f.rect[3]}: redraw + copy (${r.way})`, f.ms[2], null);
    }
    for (const w of r.ways)
      r.frames.forEach((f, i) => figure(`${where}, copy of a ${f.frame} by ${w.way}`, w.ms ? w.ms[i] : null, null));
  }
  for (const g of goals) figure(`goal: ${g.label}`, g.ours, g.anchor);
} else {
  console.log("Frames of the phone build, ms a frame (median of 7 rounds), the copy by the way each engine takes");
  console.log(`${"engine".padEnd(9)} ${"scale".padEnd(15)} ${"way".padEnd(7)} ${"frame".padEnd(17)} ${"rectangle".padEnd(10)} ${"redraw".padStart(8)} ${"copy".padStart(8)} ${"both".padStart(8)}`);
  for (const r of results)
    for (const f of r.frames)
      console.log(
        `${NAMES[r.engine].padEnd(9)} ${`${r.scale}x ${r.size.join("x")}`.padEnd(15)} ${r.way.padEnd(7)} ${f.frame.padEnd(17)} ${`${f.rect[2]}x${f.rect[3]}`.padEnd(10)} ` +
          `${fmt(f.ms[0]).padStart(8)} ${fmt(f.ms[1]).padStart(8)} ${fmt(f.ms[2]).padStart(8)}`,
      );
  console.log("\nThe copy alone by every way, the same rectangles (- : not offered by this browser here)");
  console.log(`${"engine".padEnd(9)} ${"scale".padEnd(6)} ${"way".padEnd(7)} ${"full".padStart(8)} ${"reveal".padStart(8)} ${"second".padStart(8)}`);
  for (const r of results)
    for (const w of r.ways)
      console.log(`${NAMES[r.engine].padEnd(9)} ${`${r.scale}x`.padEnd(6)} ${w.way.padEnd(7)} ${[0, 1, 2].map((i) => fmt(w.ms && w.ms[i]).padStart(8)).join(" ")}`);
  console.log("\nGoals (measured in this run)");
  for (const g of goals) console.log(`  ${g.label.padEnd(58)} ${fmt(g.ours).padStart(7)} / ${fmt(g.anchor).padStart(7)} = ${g.ratio.toFixed(3)}  ${g.met ? "met" : "NOT MET"}`);
}
