// Figures of the phone build in Debian's Chromium, each with its anchor, printed one JSON object a line
// ({"figure", "ours", "anchor", "ratio", "unit"}), gathered by bench/run.sh:
//   - first visit: bytes the project's own server actually wrote (headers included) until the service
//     worker is ready, against the distinct files at their best encoding (each byte once);
//   - a later visit: the page (which holds the program) and program files asked of the network (none
//     expected);
//   - load to first frame, cold, against a minimal emscripten page that clears the canvas once, built
//     and served the same way (its program inside its page, web/page.mjs), alternated;
//   - the same, cold, with Chromium's "Fast 3G" and a 4x CPU slowdown;
//   - every screen state at 1080x2400: full redraw + present, against the same state native (the
//     figures of StatesBench given with --native FILE), with a note when the canvas is not the
//     picture native times, and the redraw alone ("redraw", "redrawRatio");
//   - main-loop wake-ups a second while the countdown runs.
// With --native-bin (StatesBench), each state's native figure is measured again just before and just
// after Chromium's, the mean of the two its anchor: both sides of a ratio meet the same load of a
// shared machine, where the figures of a run of StatesBench minutes before would not.
// Usage: node bench/web_figures.mjs [--native FILE] [--native-bin STATESBENCH] [--loads N] [--samples N]
//        [--states-only | --loads-only (the first visit and the loads, no screen states)]
//        [--versus DIST (another build's loads alternated with ours and the minimal page's: ours / its)]
//        [--shots DIR (each state's canvas as PNG, named as StatesBench --shots names them)];
// bench/web_figures.sh builds first.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync, existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { assemble } from "../web/page.mjs";
import { precompress } from "../web/precompress.mjs";
import { startServer } from "../web/server.mjs";
import { chromiumPath, LAUNCH_ARGS } from "../tests/e2e/browser.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const DIST = process.env.BRINDEL_WEB_DIST || path.join(ROOT, "build/web/dist");
const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : def;
};
const LOADS = Number(opt("--loads", 7));
const NATIVE = opt("--native", "");
const SAMPLES = Number(opt("--samples", 15));
const SHOTS = opt("--shots", "");
const NATIVE_BIN = opt("--native-bin", "");
const STATES_ONLY = args.includes("--states-only");
const LOADS_ONLY = args.includes("--loads-only");
const VERSUS = opt("--versus", "");

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
function figure(name, ours, anchor, unit, ratio = anchor ? ours / anchor : null, note, extra = {}) {
  const o = { figure: name, ours, anchor, ratio, unit, ...extra };
  if (note) o.note = note;
  console.log(JSON.stringify(o));
}

// The anchor page: emscripten's runtime with a main that clears the canvas once and says when, inside
// its page as ours is.
function buildMinimalPage() {
  const dir = path.join(ROOT, "build/web/minimal-page");
  const program = path.join(ROOT, "build/web/minimal-program");
  mkdirSync(program, { recursive: true });
  rmSync(dir, { recursive: true, force: true });
  mkdirSync(dir, { recursive: true });
  const src = path.join(ROOT, "bench/minimal_page.cpp");
  const js = path.join(program, "minimal.js");
  if (!existsSync(js) || statSync(js).mtimeMs < statSync(src).mtimeMs) {
    execFileSync("em++", [src, "-O3", "-sENVIRONMENT=web", "-o", js], {
      stdio: ["ignore", "ignore", "inherit"],
      env: { ...process.env, NODE_PATH: process.env.NODE_PATH || "/usr/share/nodejs" },
    });
  }
  const page = `<!DOCTYPE html><html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%}#canvas{position:fixed;inset:0;width:100%;height:100%;display:block}</style></head>
<body><canvas id="canvas"></canvas><script src="minimal.js" async></script></body></html>\n`;
  writeFileSync(
    path.join(dir, "index.html"),
    assemble(page, readFileSync(js, "utf8"), readFileSync(path.join(program, "minimal.wasm"))),
  );
  return dir;
}

const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };

async function coldFirstFrame(browser, site, slow) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  if (slow) {
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    // DevTools' "Fast 3G": 562.5 ms latency, 1.44 Mbit/s down, 675 kbit/s up.
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false,
      latency: 562.5,
      downloadThroughput: (1.6 * 1000 * 1000 * 0.9) / 8,
      uploadThroughput: (750 * 1000 * 0.9) / 8,
    });
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  }
  await page.goto(site.url);
  await page.waitForFunction(site.ready, null, { timeout: 60000, polling: 20 });
  const t = await page.evaluate(site.at);
  await context.close();
  return t;
}

const ours = (url) => ({ url, ready: () => window.brindel && brindel.firstFrameAt() > 0, at: () => brindel.firstFrameAt() });
const minimal = (url) => ({ url, ready: () => window.minimalFirstFrameAt > 0, at: () => window.minimalFirstFrameAt });

function distinctBest(dir) {
  let total = 0;
  const walk = (d) => {
    for (const e of readdirSync(d, { withFileTypes: true })) {
      const f = path.join(d, e.name);
      if (e.isDirectory()) walk(f);
      else if (!/\.(br|gz)$/.test(e.name) && e.name !== "sw.js") {
        const sizes = [statSync(f).size];
        for (const ext of [".br", ".gz"]) if (existsSync(f + ext)) sizes.push(statSync(f + ext).size);
        total += Math.min(...sizes);
      }
    }
  };
  walk(dir);
  return total;
}

const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: LAUNCH_ARGS });
const own = await startServer({ root: DIST, port: 0 });
const minimalDir = buildMinimalPage();
await precompress(minimalDir);
const anchor = await startServer({ root: minimalDir, port: 0 });
const versus = VERSUS ? await startServer({ root: path.resolve(VERSUS), port: 0 }) : null;
try {
  // 1. First visit, fresh profile, until the service worker holds its copy; then a later visit.
  if (!STATES_ONLY) {
    const sockets = new Set();
    const onConnection = (s) => sockets.add(s);
    own.server.on("connection", onConnection);
    const context = await browser.newContext(phone);
    const page = await context.newPage();
    await page.goto(own.url);
    await page.waitForFunction(() => window.brindel && brindel.firstFrameAt() > 0, null, { timeout: 20000 });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 20000 }).catch(() => {});
    await new Promise((r) => setTimeout(r, 300)); // the last writes
    let sent = 0;
    for (const s of sockets) sent += s.bytesWritten;
    own.server.off("connection", onConnection);
    figure("first visit, bytes sent by ./brindel web / distinct files at their best encoding", sent, distinctBest(DIST), "bytes");

    const asked = [];
    const onRequest = (req) => asked.push(req.url);
    own.server.on("request", onRequest);
    await page.reload();
    await page.waitForFunction(() => window.brindel && brindel.firstFrameAt() > 0, null, { timeout: 20000 });
    own.server.off("request", onRequest);
    const program = asked.filter((u) => /^\/(index\.html)?([?#]|$)/.test(u) || (/\.(js|wasm)([?#]|$)/.test(u) && !/^\/sw\.js/.test(u))).length;
    figure("later visit, the page and js and wasm files asked of the network", program, 0, "requests", null);
    await context.close();
  }

  // 2. Load to first frame, cold, alternated with the minimal page.
  for (const slow of STATES_ONLY ? [] : [false, true]) {
    const a = [], b = [], r = [], v = [], rv = [];
    const loads = slow ? Math.max(3, Math.round(LOADS / 2)) : LOADS;
    await coldFirstFrame(browser, ours(own.url), slow); // warm-up: the disk cache of the files
    await coldFirstFrame(browser, minimal(anchor.url), slow);
    if (versus) await coldFirstFrame(browser, ours(versus.url), slow);
    for (let i = 0; i < loads; ++i) {
      const x = await coldFirstFrame(browser, ours(own.url), slow);
      const y = await coldFirstFrame(browser, minimal(anchor.url), slow);
      a.push(x), b.push(y), r.push(x / y);
      if (!versus) continue;
      const z = await coldFirstFrame(browser, ours(versus.url), slow);
      v.push(z), rv.push(x / z);
    }
    const what = slow ? 'cold load to first frame, "Fast 3G" + 4x CPU slowdown' : "cold load to first frame";
    figure(`${what} / minimal emscripten page`, median(a), median(b), "ms", median(r));
    if (versus) figure(`${what} / the build in ${VERSUS}`, median(a), median(v), "ms", median(rv));
  }

  // 3. Screen states at 1080 x 2400, one CSS pixel a pixel: full redraw + present. Each state is
  // reached as StatesBench reaches it: a fresh profile (a fresh save), the same players, packs and
  // draw (the headless seed 1, or its scripted rolls), so both time the same picture; the canvas's
  // fingerprint is checked against the native frame's.
  if (!LOADS_ONLY) {
    const native = new Map();
    if (NATIVE) {
      for (const line of readFileSync(NATIVE, "utf8").split("\n")) {
        if (!line.startsWith("{")) continue;
        const f = JSON.parse(line);
        const m = /^native full redraw \/ memset, (.*), 1080x2400$/.exec(f.figure);
        if (m) native.set(m[1], f);
      }
    }
    if (SHOTS) mkdirSync(SHOTS, { recursive: true });
    const settle = () => new Promise((r) => setTimeout(r, 600)); // animations done
    const open = async () => {
      const context = await browser.newContext({ viewport: { width: 1080, height: 2400 }, deviceScaleFactor: 1, hasTouch: true });
      const page = await context.newPage();
      await page.goto(own.url);
      await page.waitForFunction(() => window.brindel && brindel.firstFrameAt() > 0, null, { timeout: 20000 });
      const tap = async (name) => {
        const r = await page.evaluate((n) => brindel.rectOf(n), name);
        if (!r) throw new Error(`no visible ${name} on ${await page.evaluate(() => brindel.screen())}`);
        await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
      };
      const shown = (name) => page.evaluate((n) => brindel.elements(n).some((e) => e.shown), name);
      const until = (name) => page.waitForFunction((n) => brindel.elements(n).some((e) => e.shown), name);
      const g = { context, page, tap, shown, until };
      g.players = async (names) => {
        for (const name of names) {
          await tap("playerInput");
          await page.waitForFunction(() => document.activeElement && document.activeElement.id === "nameInput");
          await page.keyboard.type(name);
          await page.keyboard.press("Enter");
        }
      };
      // From the title screen to the first panel of a game: the packs ticked (a fresh save has
      // « Tout doux » alone), then the draw started as the headless one starts.
      g.play = async (names, packs, rolls = []) => {
        await g.players(names);
        await tap("GoToMode");
        await page.waitForFunction(() => brindel.screen() === "Modes");
        for (const [pack, op] of [["Culture G", "CultureSelected"], ["No Limit", "NoLimitSelected"]]) {
          if (!packs.includes(pack)) continue;
          await tap(op);
          if (pack === "No Limit") {
            await until("ConfirmAdult");
            await tap("ConfirmAdult");
          }
        }
        if (!packs.includes("Tout doux")) await tap("ToutDouxSelected");
        await page.evaluate((r) => brindel.scriptRandom(1, r), rolls);
        await tap("GoToPlay");
        await page.waitForFunction(() => brindel.screen() === "Play");
        await until("CloseFirstPanel");
      };
      g.toEnd = async () => {
        for (let turn = 0; turn < 200 && !(await shown("endPanel")); ++turn) {
          await new Promise((r) => setTimeout(r, 450)); // a verdict counts after 0.4 s on screen
          await tap("hiddenPanel");
          await page.waitForFunction(() => !brindel.elements("hiddenPanel").some((e) => e.shown));
          await tap("Valide");
        }
        await until("endPanel");
        await settle();
      };
      return g;
    };
    // The page clock is coarse (0.1 ms without cross-origin isolation, with jitter): each sample is a
    // loop of frames lasting 40 ms or more, each frame a full redraw and its copy; median of samples.
    // Each sample is followed by one of the redraw alone ("redraw" in the figure, beside the copy's
    // share): what the drawing code costs, apart from a copy of the frame the page cannot avoid.
    // The fingerprint is the canvas's after the last full frame: the picture timed.
    const nativeNow = (state) => {
      const out = execFileSync(NATIVE_BIN, ["--only", state, "--size", "1080x2400", "--rounds", "15"], { encoding: "utf8" });
      return JSON.parse(out.split("\n").find((l) => l.startsWith("{")));
    };
    const sample = (g) =>
      g.page.evaluate((samples) => {
        brindel.benchFullFrames(5, 0); // warm-up: glyph caches, JIT
        let n = 1;
        while (brindel.benchFullFrames(n, 0) < 40 && n < 1 << 12) n *= 2;
        const out = [], redraw = [];
        for (let i = 0; i < samples; ++i) {
          redraw.push(brindel.benchFullFrames(n, 1) / n);
          out.push(brindel.benchFullFrames(n, 0) / n);
        }
        return [out, redraw, brindel.canvasFingerprint()];
      }, SAMPLES);
    const measure = async (g, state) => {
      const before = NATIVE_BIN ? nativeNow(state) : null;
      const [rounds, alone, frame] = await sample(g);
      const n = NATIVE_BIN ? nativeNow(state) : native.get(state);
      if (SHOTS) {
        const url = await g.page.evaluate(() => document.getElementById("canvas").toDataURL("image/png"));
        writeFileSync(path.join(SHOTS, `${state}.png`), Buffer.from(url.split(",")[1], "base64"));
      }
      const ms = median(rounds);
      const redraw = median(alone);
      const same = n && n.frame ? frame === n.frame : null;
      const note = same === false ? `not the picture native times (canvas ${frame}, native ${n.frame})` : undefined;
      const anchor = n ? (before ? (before.ours + n.ours) / 2 : n.ours) : null;
      figure(`Chromium full redraw + present / native full redraw, ${state}, 1080x2400`, ms, anchor, "ms",
        anchor ? ms / anchor : null, note, { redraw, redrawRatio: anchor ? redraw / anchor : null });
    };
    const eight = ["Maximilien-Alexandre", "Jo", "Léa", "Anne-Sophie", "Bartholomé", "Zoé", "Jean-Christophe", "Ulysse"];
    const three = ["Maximilien-Alexandre", "Zoé", "Léa"];
    const run = async (f) => {
      const g = await open();
      try {
        await f(g);
      } finally {
        await g.context.close();
      }
    };

    await run(async (g) => {
      await g.tap("DisplayRules"); // an empty roster, as native's
      await settle();
      await measure(g, "rules panel");
      await g.tap("rulesPanel"); // a tap on the panel closes it
      await settle();
      await g.players(eight);
      await settle();
      await measure(g, "title, 8 players");
      await g.tap("GoToMode");
      await g.page.waitForFunction(() => brindel.screen() === "Modes");
      await settle();
      await measure(g, "packs");
    });
    await run(async (g) => {
      await g.play(three, ["Tout doux"]);
      await settle();
      await measure(g, "play, first panel");
      await g.tap("CloseFirstPanel");
      await settle();
      await measure(g, "play, hidden");
    });
    // Revealed, the countdown at its first digit as native's.
    const reveal = async (g) => {
      await g.play(three, ["Culture G"]);
      await g.tap("CloseFirstPanel");
      await g.until("hiddenPanel");
      await g.tap("hiddenPanel");
      await g.page.waitForFunction(() => !brindel.elements("hiddenPanel").some((e) => e.shown));
    };
    await run(async (g) => {
      await reveal(g);
      await measure(g, "play, revealed");
    });
    // The countdown's wake-ups of the main loop (animation frames and timers that ran a frame), in a game
    // of their own: the timed redraws above take seconds, which would carry the window past the buzzer.
    await run(async (g) => {
      await reveal(g);
      await new Promise((r) => setTimeout(r, 1200)); // the panel's animation done
      const f0 = await g.page.evaluate(() => [brindel.frames(), performance.now()]);
      await new Promise((r) => setTimeout(r, 4000)); // within the 7 s countdown
      const f1 = await g.page.evaluate(() => [brindel.frames(), performance.now()]);
      figure("phone build main-loop wake-ups a second during a countdown", ((f1[0] - f0[0]) * 1000) / (f1[1] - f0[1]), 60, "per second");
    });
    await run(async (g) => {
      await g.play(["Maximilien-Alexandre", "Jean-Christophe", "Zoé"], ["No Limit"], [1, 0, 1, 0, 1]); // first roll 1: a pair turn
      await g.tap("CloseFirstPanel");
      await g.until("handshake");
      await settle();
      await measure(g, "pair turn");
    });
    await run(async (g) => {
      await g.play(eight, ["Tout doux"]);
      await g.tap("CloseFirstPanel");
      await g.toEnd();
      if (await g.shown("askToRate")) throw new Error("rating prompt after the first game");
      await measure(g, "end panel");
    });
    // The second game's end asks for a rating (the counter in the save, fresh in a new profile).
    await run(async (g) => {
      await g.play(eight, ["Culture G"]);
      await g.tap("CloseFirstPanel");
      await g.toEnd();
      await g.tap("PlayAgain");
      await g.until("CloseFirstPanel");
      await g.tap("CloseFirstPanel");
      await g.toEnd();
      if (!(await g.shown("askToRate"))) throw new Error("no rating prompt after the second game");
      await measure(g, "end panel, rating prompt");
    });
  }
} finally {
  await browser.close();
  own.server.close();
  anchor.server.close();
  versus?.server.close();
}
