// The three engines players bring, from Debian's packages, behind one small interface for the browser
// tests and the web benchmark: Chromium (playwright-core), Firefox ESR over WebDriver BiDi
// (puppeteer-core) and WebKit (WebKitWebDriver driving MiniBrowser, W3C WebDriver through webdriverio;
// it needs a display: tests/e2e/run.sh starts an Xvfb). No browser is ever downloaded.
import { spawn } from "node:child_process";
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import os from "node:os";
import path from "node:path";

import { decodePng } from "./png.mjs";

export const ENGINES = ["chromium", "firefox", "webkit"];

export const LAUNCH_ARGS = [
  "--headless",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

function findExecutable(names, extraDirs = []) {
  const dirs = (process.env.PATH || "").split(path.delimiter).filter(Boolean);
  for (const dir of [...dirs, "/usr/bin", ...extraDirs])
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  return null;
}

export function chromiumPath() {
  const found = findExecutable(["chromium", "chromium-browser"]);
  if (!found) throw new Error("Chromium not found on PATH: apt-get install chromium");
  return found;
}

function firefoxPath() {
  const found = findExecutable(["firefox-esr", "firefox"]);
  if (!found) throw new Error("Firefox not found on PATH: apt-get install firefox-esr");
  return found;
}

function webkitPaths() {
  const driver = findExecutable(["WebKitWebDriver"]);
  if (!driver) throw new Error("WebKitWebDriver not found: apt-get install webkit2gtk-driver");
  const browser = findExecutable(["MiniBrowser"], ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1", "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1"]);
  if (!browser) throw new Error("MiniBrowser not found: apt-get install libwebkit2gtk-4.1-0");
  return { driver, browser };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// An error thrown in the page, with where it came from (for a trap in the game, its WebAssembly frames).
function describeError(e) {
  const where = String((e && e.stack) || "").split("\n").filter((l) => l.trim()).slice(0, 6).join("\n    ");
  return where && !where.startsWith(String(e)) ? `${e}\n    ${where}` : where || String(e);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// What every engine's tab offers. Coordinates are CSS pixels of the viewport.
class Tab {
  constructor(engine, touch) {
    this.engine = engine;
    this.touch = touch; // taps are touches (else mouse clicks)
    this.errorsSeen = []; // every error reported as it came, for the message of a wait that timed out
  }
  // Polls `fn(arg)` in the page until it is truthy. A time out says what went wrong in the page
  // meanwhile: a game that did not start has its reason there.
  async waitFor(fn, arg, what, timeout = 15000) {
    const end = Date.now() + timeout;
    const seenAt = this.errorsSeen.length;
    let last;
    for (;;) {
      try {
        if (await this.evaluate(fn, arg)) return;
      } catch (e) {
        if (this.pageLost) throw e; // no page left to wait on
        last = e; // a page between two loads
      }
      if (Date.now() > end) {
        const errors = [...this.errorsSeen.slice(seenAt), ...(await this.keptErrors().catch(() => []))];
        throw new Error(`${this.engine}: timed out waiting for ${what}${last ? ` (${String(last.message).split("\n")[0]})` : ""}` +
          (errors.length ? `; errors in the page: ${errors.join("; ")}` : ""));
      }
      await sleep(50);
    }
  }
  // A navigation that failed, said with where the page in the tab stood then: a load that never ended
  // is told from a service worker that never answered, or a page that no longer answers at all.
  async navigation(going) {
    try {
      return await going;
    } catch (e) {
      const stood = await Promise.race([
        this.evaluate(async () => {
          const sw = navigator.serviceWorker;
          const reg = sw && (await Promise.race([sw.getRegistration(), new Promise((r) => setTimeout(r, 1000))]));
          const worker = reg ? ["installing", "waiting", "active"].map((k) => `${k} ${reg[k] ? reg[k].state : "none"}`).join(", ") : "none";
          return `${document.documentURI.slice(0, 100)} ${document.readyState}, ${sw && sw.controller ? "" : "not "}controlled, worker: ${worker}`;
        }),
        sleep(3000).then(() => "no answer in 3 s"),
      ]).catch((x) => `not readable (${String(x.message).split("\n")[0]})`);
      e.message = `${e.message} [the page in the tab: ${stood}]`;
      throw e;
    }
  }
  // The viewport as a decoded PNG, in device pixels.
  async shot() {
    return decodePng(await this.screenshotPng());
  }
  // A CSS rectangle of the page (`cssWidth` wide) as device pixels of a screenshot, with where it lies.
  async shotOf(rect, cssWidth) {
    const shot = await this.shot();
    const k = shot.width / cssWidth;
    const x0 = Math.round(rect.x * k), y0 = Math.round(rect.y * k);
    const w = Math.min(Math.round(rect.width * k), shot.width - x0), h = Math.min(Math.round(rect.height * k), shot.height - y0);
    const rgba = new Uint8Array(w * h * 4);
    for (let y = 0; y < h; ++y) rgba.set(shot.rgba.subarray(((y0 + y) * shot.width + x0) * 4, ((y0 + y) * shot.width + x0 + w) * 4), y * w * 4);
    return { x: x0, y: y0, width: w, height: h, rgba };
  }
  // RGBA of the canvas over a rectangle of canvas pixels.
  async canvasPixels({ x, y, width, height }) {
    return Buffer.from(await this.evaluate((r) => brindel.canvasPixels(r.x, r.y, r.width, r.height), { x, y, width, height }), "base64");
  }
  // Text committed into the focused field at once, as a keyboard's suggestion or an IME does.
  insertText(text) {
    return this.evaluate((t) => document.execCommand("insertText", false, t), text);
  }
  // Errors the page kept since the last call (engines whose driver reports none as they come).
  async pageErrors() {
    return [];
  }
  // The same, left for pageErrors to hand over.
  async keptErrors() {
    return [];
  }
  // Errors as the driver reports them: to `cb`, and kept for the message of a wait that timed out.
  watchEvents(page, cb) {
    const report = (text) => {
      this.errorsSeen.push(text);
      if (this.errorsSeen.length > 50) this.errorsSeen.splice(0, 25);
      cb(text);
    };
    page.on("pageerror", (e) => report(describeError(e)));
    page.on("console", (m) => {
      if (m.type() === "error") report(m.text());
    });
  }
  // Leaves the local storage of `url`'s origin holding only `stored`, for the next load of the page,
  // and keeps the page now in the tab from writing any more: what it writes on its way out (a game
  // kept as it is hidden) must not land there. Errors kept so far are dropped.
  async resetStorage(url, stored = {}) {
    // Only the game's own page will do: after a navigation that failed, Firefox's error page gives the
    // address it failed at as its location but has no storage, and every test after would fail on it.
    let origin = null;
    try {
      origin = await this.evaluate(() => (window.brindel ? location.origin : null));
    } catch {}
    if (origin !== new URL(url).origin) await this.goto(url);
    await this.evaluate((s) => {
      localStorage.clear();
      for (const k of Object.keys(s)) localStorage.setItem(k, s[k]);
      for (const m of ["setItem", "removeItem", "clear"]) Storage.prototype[m] = () => {};
    }, stored);
    await this.pageErrors();
  }
}

class ChromiumTab extends Tab {
  static async open({ width, height, scale }) {
    const { chromium } = await import("playwright-core");
    const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: LAUNCH_ARGS });
    const context = await browser.newContext({
      viewport: { width, height },
      deviceScaleFactor: scale,
      hasTouch: true,
      isMobile: true,
      acceptDownloads: true,
      locale: "fr-FR",
    });
    const page = await context.newPage();
    const tab = new ChromiumTab("chromium", true);
    Object.assign(tab, { browser, context, page, scale });
    return tab;
  }
  async grant(origin) {
    // Granting some permissions denies every other one: the wake lock is listed too.
    await this.context.grantPermissions(["clipboard-read", "clipboard-write", "screen-wake-lock"], { origin });
  }
  onError(cb) {
    this.watchEvents(this.page, cb);
  }
  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }
  goto(url) {
    return this.navigation(this.page.goto(url));
  }
  reload() {
    return this.navigation(this.page.reload());
  }
  tap(x, y) {
    return this.page.touchscreen.tap(x, y);
  }
  insertText(text) {
    return this.page.keyboard.insertText(text);
  }
  type(text) {
    return this.page.keyboard.type(text);
  }
  press(key) {
    return this.page.keyboard.press(key);
  }
  setViewport(width, height) {
    return this.page.setViewportSize({ width, height });
  }
  screenshotPng() {
    return this.page.screenshot({ scale: "device" });
  }
  close() {
    return this.browser.close();
  }
}

class FirefoxTab extends Tab {
  static async open({ width, height, scale }) {
    const { default: puppeteer } = await import("puppeteer-core");
    const profile = mkdtempSync(path.join(os.tmpdir(), "brindel-firefox-"));
    const browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: firefoxPath(),
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: { "intl.accept_languages": "fr-FR", "browser.download.dir": profile, "browser.download.folderList": 2 },
    });
    const page = (await browser.pages())[0] || (await browser.newPage());
    await page.setViewport({ width, height, deviceScaleFactor: scale });
    const tab = new FirefoxTab("firefox", false);
    Object.assign(tab, { browser, page, scale, profile });
    return tab;
  }
  async grant() {}
  onError(cb) {
    this.watchEvents(this.page, cb);
  }
  evaluate(fn, arg) {
    return this.page.evaluate(fn, arg);
  }
  goto(url) {
    return this.navigation(this.page.goto(url));
  }
  reload() {
    return this.navigation(this.page.reload());
  }
  async tap(x, y) {
    await this.page.mouse.click(Math.round(x), Math.round(y));
  }
  type(text) {
    return this.page.keyboard.type(text);
  }
  press(key) {
    return this.page.keyboard.press(key);
  }
  setViewport(width, height) {
    return this.page.setViewport({ width, height, deviceScaleFactor: this.scale });
  }
  async screenshotPng() {
    return Buffer.from(await this.page.screenshot({ type: "png" }));
  }
  async close() {
    await this.browser.close();
    rmSync(this.profile, { recursive: true, force: true });
  }
}

// MiniBrowser's window holds more than the page: the window is sized so that the page gets the size asked.
class WebkitTab extends Tab {
  static async open({ width, height }) {
    const { remote } = await import("webdriverio");
    const { driver, browser: mini } = webkitPaths();
    const port = await freePort();
    // A process group of its own: the driver, MiniBrowser and WebKit's processes end together, also when
    // the session went with a crashed page, whose MiniBrowser the driver leaves behind (its open
    // connections to the server would keep the test process from ever ending).
    const proc = spawn(driver, [`--port=${port}`, "--host=127.0.0.1"], { stdio: ["ignore", "ignore", "pipe"], detached: true });
    const endGroup = () => {
      try {
        process.kill(-proc.pid, "SIGKILL");
      } catch {}
    };
    process.once("exit", endGroup);
    // What the driver, MiniBrowser and the web processes print; the end of it says why a page died.
    let driverErr = "";
    proc.stderr.on("data", (d) => (driverErr = (driverErr + d).slice(-8000)));
    const exited = new Promise((r) => proc.once("exit", r));
    let client;
    for (let i = 0; ; ++i) {
      try {
        client = await remote({
          hostname: "127.0.0.1",
          port,
          path: "/",
          logLevel: "error",
          connectionRetryCount: 0,
          capabilities: {
            browserName: "MiniBrowser",
            "wdio:enforceWebDriverClassic": true,
            "webkitgtk:browserOptions": { binary: mini, args: ["--automation"] },
          },
        });
        break;
      } catch (e) {
        if (i > 50 || proc.exitCode !== null) {
          endGroup();
          throw new Error(`webkit: no WebDriver session: ${e.message} ${driverErr}`);
        }
        await sleep(100);
      }
    }
    const tab = new WebkitTab("webkit", false);
    Object.assign(tab, { client, proc, exited, endGroup, scale: 1, kept: [], driverLog: () => driverErr });
    await tab.setViewport(width, height);
    return tab;
  }
  async grant() {}
  // WebDriver classic has no console events: the page keeps its own errors from each load on.
  onError() {}
  async watchErrors() {
    await this.evaluate(() => {
      if (window.__errors) return;
      window.__errors = [];
      addEventListener("error", (e) => {
        const where = String((e.error && e.error.stack) || "").split("\n").filter((l) => l.trim()).slice(0, 6);
        window.__errors.push([String(e.message), ...where].join("\n    "));
      });
      addEventListener("unhandledrejection", (e) => window.__errors.push(String(e.reason)));
      const original = console.error;
      console.error = (...a) => (window.__errors.push(a.join(" ")), original.apply(console, a));
    });
  }
  async pageErrors() {
    const now = await this.evaluate(() => (window.__errors || []).splice(0));
    return [...this.kept.splice(0), ...now];
  }
  async keptErrors() {
    const now = await this.evaluate(() => (window.__errors || []).slice());
    return [...this.kept, ...now];
  }
  // A web process that dies while a script runs leaves WebDriver with no result to read: it answers
  // "Could not parse script result", and only the next command says "page crash or hang". Asking once
  // more tells that from a result it could not read, and the test then fails at once, saying so.
  async evaluate(fn, arg) {
    if (this.pageLost) throw this.pageLost;
    try {
      return await this.client.execute(fn, arg);
    } catch (e) {
      let gone = /page crash or hang/.test(e.message);
      if (!gone && /Could not parse script result/.test(e.message))
        gone = await this.client.execute(() => 0).then(() => false, (again) => /page crash or hang/.test(again.message));
      if (!gone) throw e;
      const said = this.driverLog().split("\n").filter((l) => l.trim()).slice(-6).join("\n    ");
      this.pageLost = new Error(`webkit: lost its page (session deleted because of page crash or hang: its web process ended)` +
        (said ? `; the driver's processes said:\n    ${said}` : ""));
      throw this.pageLost;
    }
  }
  async goto(url) {
    if (this.pageLost) throw this.pageLost;
    await this.navigation(this.client.url(url));
    await this.watchErrors();
  }
  async reload() {
    this.kept.push(...(await this.evaluate(() => (window.__errors || []).splice(0))));
    await this.navigation(this.client.refresh());
    await this.watchErrors();
  }
  async tap(x, y) {
    await this.client
      .action("pointer", { parameters: { pointerType: "mouse" } })
      .move({ x: Math.round(x), y: Math.round(y), origin: "viewport" })
      .down({ button: 0 })
      .up({ button: 0 })
      .perform();
  }
  async type(text) {
    await this.client.keys([...text]);
  }
  async press(key) {
    const codes = { Enter: "\uE007", Backspace: "\uE003", Escape: "\uE00C", Tab: "\uE004" };
    await this.client.keys([codes[key] || key]);
  }
  async setViewport(width, height) {
    for (let i = 0; i < 4; ++i) {
      const inner = await this.client.execute(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      const outer = await this.client.getWindowRect();
      await this.client.setWindowRect(null, null, outer.width + width - inner[0], outer.height + height - inner[1]);
      await sleep(100);
    }
    const inner = await this.client.execute(() => [innerWidth, innerHeight]);
    throw new Error(`webkit: the page cannot be sized ${width}x${height} (it is ${inner})`);
  }
  async screenshotPng() {
    return Buffer.from(await this.client.takeScreenshot(), "base64");
  }
  async close() {
    try {
      await this.client.deleteSession();
    } finally {
      this.proc.kill();
      await this.exited;
      this.endGroup();
      process.off("exit", this.endGroup);
    }
  }
}

// A tab of `engine` whose page is `width` x `height` CSS px; `scale` device pixels per CSS px where
// the engine can be told so (WebKit's MiniBrowser under Xvfb stays at 1).
export function openTab(engine, size) {
  if (engine === "chromium") return ChromiumTab.open(size);
  if (engine === "firefox") return FirefoxTab.open(size);
  if (engine === "webkit") return WebkitTab.open(size);
  throw new Error(`unknown engine ${engine}: one of ${ENGINES.join(", ")}`);
}
