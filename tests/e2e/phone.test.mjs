// Browser tests of the phone build: Debian's Chromium at a phone's size with touch plays whole games
// through the page, as a group would: names typed through the page's own input (keyboard and IME
// composition), packs chosen, every turn revealed and judged, the countdown run out once, the ranking,
// the share, a rotation, a reload that must keep the saves, and a start with no network.
// The canvas has no DOM controls: window.brindel (platform/web/WebTestHooks.cpp) says where they are.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

import { startServer } from "../../web/server.mjs";
import { decodePng } from "./png.mjs";
import { chromiumPath, LAUNCH_ARGS } from "./browser.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const DIST = process.env.BRINDEL_WEB_DIST || path.join(ROOT, "build/web/dist");
const PHONE = { width: 412, height: 915, scale: 2.625 };
const px = (css) => Math.round(css * PHONE.scale);

let server, url, browser, context, page;
const pageErrors = [];

// ---- helpers ----

async function hooks(fn, arg) {
  return page.evaluate(fn, arg);
}
const screen = () => hooks(() => brindel.screen());
const text = (name) => hooks((n) => brindel.text(n), name);
const elements = (name) => hooks((n) => brindel.elements(n), name);
const shownOf = async (name) => (await elements(name)).map((e) => e.shown);

async function waitFor(fn, arg, what, timeout = 15000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    throw new Error(`timed out waiting for ${what}: ${e.message.split("\n")[0]}`);
  }
}
const waitScreen = (name) => waitFor((n) => window.brindel && brindel.screen() === n, name, `screen ${name}`);

// A finger on the centre of the n-th visible control called `name`.
async function tap(name, n = 1) {
  const r = await hooks(([c, i]) => brindel.rectOf(c, i), [name, n]);
  assert.ok(r, `no visible control ${name} on screen ${await screen()}`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

async function open() {
  await page.goto(url);
  await waitScreen("Title");
}

async function focusNameField() {
  await tap("playerInput");
  await waitFor(() => document.activeElement && document.activeElement.id === "nameInput", null, "the name input");
}

async function typeName(name) {
  await focusNameField();
  await page.keyboard.type(name);
  await page.keyboard.press("Enter");
}

// What the browser tells a page when the phone switches to another app (and back).
async function setHidden(hidden) {
  await hooks((h) => {
    if (h) {
      Object.defineProperty(document, "hidden", { value: true, configurable: true });
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    } else {
      delete document.hidden;
      delete document.visibilityState;
    }
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

async function playerCount() {
  const t = await text("nombrePlayersText");
  return Number(t.split(" ")[0]);
}

// Plays every turn until the end panel; `judge(turn)` says Valide or Echec. Returns the scores kept by
// the test from the names shown at each turn ("A et B" on pair turns).
async function playGame(judge, onFirstReveal) {
  await tap("CloseFirstPanel");
  const scores = new Map();
  for (let turn = 0; ; ++turn) {
    assert.ok(turn < 80, "the game does not end");
    const [end] = await shownOf("endPanel");
    if (end) break;
    const who = await text("playerText");
    assert.ok(who, "no player named for the turn");
    await tap("hiddenPanel");
    assert.deepEqual(await shownOf("hiddenPanel"), [false], "the prompt stays covered after the tap");
    if (turn === 0 && onFirstReveal) await onFirstReveal();
    const verdict = judge(turn);
    await tap(verdict);
    for (const name of who.split(" et ")) scores.set(name, (scores.get(name) || 0) + (verdict === "Valide" ? 2 : 0));
  }
  return scores;
}

function parseRanking(scoreText) {
  return scoreText
    .split("\n")
    .filter((l) => l.length)
    .map((l) => {
      const m = /^(.*) : (\d+)$/.exec(l);
      assert.ok(m, `ranking line "${l}"`);
      return [m[1], Number(m[2])];
    });
}

async function ratingPromptOnScreen() {
  const r = await hooks(() => brindel.rectOf("AcceptToRate"));
  return r !== null && r.y >= 0 && r.y + r.height <= PHONE.height;
}

function assertNoErrors() {
  assert.deepEqual(pageErrors, [], "errors in the page");
}

// ---- set-up ----

before(async () => {
  assert.ok(existsSync(path.join(DIST, "brindel.wasm")), `no phone build in ${DIST}: run web/serve.sh --build-only`);
  ({ server, url } = await startServer({ root: DIST, port: 0 }));
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: LAUNCH_ARGS });
  context = await browser.newContext({
    viewport: { width: PHONE.width, height: PHONE.height },
    deviceScaleFactor: PHONE.scale,
    hasTouch: true,
    isMobile: true,
    acceptDownloads: true,
    locale: "fr-FR",
  });
  // Granting some permissions denies every other one: the wake lock is listed too.
  await context.grantPermissions(["clipboard-read", "clipboard-write", "screen-wake-lock"], { origin: new URL(url).origin });
  page = await context.newPage();
  page.on("pageerror", (e) => pageErrors.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") pageErrors.push(m.text());
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// ---- the tests, in order: each goes on from where the previous one left the phone ----

describe("phone build", { concurrency: false }, () => {
  test("a whole game: names, packs, every turn, the countdown's buzzer, the ranking and the share", async () => {
    await open();

    // One canvas pixel per device pixel; "Quitter" is there but hidden.
    const size = await hooks(() => {
      const c = document.getElementById("canvas");
      return [c.width, c.height, brindel.pixelSize()];
    });
    assert.deepEqual(size, [px(PHONE.width), px(PHONE.height), [px(PHONE.width), px(PHONE.height)]]);
    assert.equal(await hooks(() => brindel.rectOf("Quitter")), null);
    assert.deepEqual(await shownOf("Quitter"), [false]);

    // Typed on the keyboard, Enter ends editing and adds the player; the input goes away.
    await typeName("Alice");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("1 "), null, "Alice added");
    assert.equal(await hooks(() => document.getElementById("nameForm").style.display), "none");

    // Android keyboards compose words: still composing, the "+" button reads what the input shows.
    await focusNameField();
    const cdp = await context.newCDPSession(page);
    for (const partial of ["B", "Bo", "Bob"])
      await cdp.send("Input.imeSetComposition", { text: partial, selectionStart: partial.length, selectionEnd: partial.length });
    await tap("AddPlayer");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "Bob added");
    assert.equal(await text("playerInput"), "", "the field is emptied once the player is added");

    await typeName("Chloé");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("3 "), null, "Chloé added");
    const rows = (await elements("player_name")).filter((e) => e.shown).map((e) => e.text);
    assert.deepEqual(rows, ["Alice", "Bob", "Chloé"]);

    // A still screen costs nothing: no frame runs until the next event.
    const framesBefore = await hooks(() => brindel.frames());
    await page.waitForTimeout(600);
    assert.equal(await hooks(() => brindel.frames()), framesBefore, "frames ran on a still screen");

    // Packs: Tout doux is chosen at the first visit; take Culture G instead.
    await tap("GoToMode");
    await waitScreen("Modes");
    assert.deepEqual(await shownOf("selected_icon"), [true, false, false]);
    await tap("CultureSelected");
    await tap("ToutDouxSelected");
    assert.deepEqual(await shownOf("selected_icon"), [false, true, false]);
    await tap("GoToPlay");
    await waitScreen("Play");

    // The screen stays awake during the game.
    await waitFor(() => brindel.wakeLockHeld(), null, "the screen wake lock");

    // The first countdown runs out: its buzzer must reach WebAudio, unlocked by the taps. While the
    // page is hidden (a phone call) the countdown stands still.
    const firstReveal = async () => {
      await setHidden(true);
      const standing = await text("timerText");
      await page.waitForTimeout(1500);
      assert.equal(await text("timerText"), standing, "the countdown ran while the page was hidden");
      assert.equal(await hooks(() => brindel.soundsPlayed()), 0);
      await setHidden(false);
      await waitFor(() => brindel.soundsPlayed() >= 1, null, "the buzzer", 30000);
      assert.equal(await hooks(() => brindel.audioState()), "running");
      assert.equal(await text("timerText"), "0");
    };
    const expected = await playGame((turn) => (turn % 3 === 2 ? "Echec" : "Valide"), firstReveal);
    assert.equal(await hooks(() => brindel.soundsPlayed()), 1, "only the countdown that ran out buzzes");

    // The ranking lists every player once with the points the group gave, best first.
    const ranking = parseRanking(await text("scoreText"));
    assert.deepEqual(new Map(ranking), expected);
    assert.equal(ranking.length, 3);
    for (let i = 1; i < ranking.length; ++i) assert.ok(ranking[i - 1][1] >= ranking[i][1], "ranking order");
    assert.equal(await ratingPromptOnScreen(), false, "no rating prompt after the first game");

    // After hundreds of partial redraws the canvas shows exactly the framebuffer.
    assert.equal(await hooks(() => brindel.canvasMismatches()), 0);

    // What the page shows of the ranking board is what the game drew there, and it holds ink.
    const [board] = await elements("scoreBoard");
    const shot = decodePng(await page.screenshot({ clip: board.rect, scale: "device" }));
    const drawn = await hooks(
      (r) => Array.from(Module.brindelCtx.getImageData(r.x, r.y, r.w, r.h).data),
      { x: px(board.rect.x), y: px(board.rect.y), w: shot.width, h: shot.height }
    );
    let differ = 0, ink = 0;
    for (let i = 0; i < drawn.length; i += 4) {
      const d = Math.abs(drawn[i] - shot.rgba[i]) + Math.abs(drawn[i + 1] - shot.rgba[i + 1]) + Math.abs(drawn[i + 2] - shot.rgba[i + 2]);
      if (d > 24) ++differ;
      if (shot.rgba[i] < 80 && shot.rgba[i + 1] < 80 && shot.rgba[i + 2] < 80) ++ink;
    }
    assert.ok(differ < drawn.length / 4 / 100, `screenshot of the ranking differs from the canvas at ${differ} pixels`);
    assert.ok(ink > 500, "the ranking board shows its lines");

    // No Web Share with files here: the picture is downloaded and the message copied.
    const [download] = await Promise.all([page.waitForEvent("download"), tap("ClickShare")]);
    assert.equal(download.suggestedFilename(), "shared img.png");
    const png = readFileSync(await download.path());
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "PNG signature");
    assert.equal(png.subarray(12, 16).toString("latin1"), "IHDR");
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [px(PHONE.width), px(PHONE.height)]);
    const copied = await hooks(() => navigator.clipboard.readText());
    assert.match(copied, /^Voilà les scores incroyables de ma partie de Brindel/);
    assert.ok(copied.endsWith(" : " + url), `the message brings friends to this page: ${copied}`);

    const log = await hooks(() => brindel.log());
    assert.deepEqual(log.filter((l) => /could not save|not loaded/.test(l)), []);
    assertNoErrors();
  });

  test("the canvas follows a rotation and stays crisp", async () => {
    for (const [w, h] of [[PHONE.height, PHONE.width], [PHONE.width, PHONE.height]]) {
      await page.setViewportSize({ width: w, height: h });
      await waitFor(
        ([pw, ph]) => document.getElementById("canvas").width === pw && document.getElementById("canvas").height === ph,
        [px(w), px(h)],
        `a ${w}x${h} canvas`,
      );
      assert.deepEqual(await hooks(() => brindel.pixelSize()), [px(w), px(h)]);
      assert.equal(await hooks(() => brindel.canvasMismatches()), 0);
      // Taps land on what is drawn at the new size.
      assert.deepEqual(await shownOf("endPanel"), [true]);
    }
    await tap("GoToTitle");
    await waitScreen("Title");
    await waitFor(() => !brindel.wakeLockHeld(), null, "the wake lock released off the play screen");
    assertNoErrors();
  });

  test("after a reload the chosen packs and the rating counter are still there", async () => {
    await page.reload();
    await waitScreen("Title");
    assert.equal(await playerCount(), 0, "the roster is not kept");
    await typeName("Alice");
    await typeName("Bob");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "two players");
    await tap("GoToMode");
    await waitScreen("Modes");
    assert.deepEqual(await shownOf("selected_icon"), [false, true, false], "packs restored");
    await tap("GoToPlay");
    await waitScreen("Play");
    await playGame(() => "Valide");
    // The counter came back as 1: this second game brings the rating prompt up.
    await waitFor(() => {
      const r = brindel.rectOf("AcceptToRate");
      return r && r.y >= 0 && r.y + r.height <= innerHeight;
    }, null, "the rating prompt");
    assertNoErrors();
  });

  test("with no network, after the first visit, the game still starts", async () => {
    await waitFor(() => navigator.serviceWorker && navigator.serviceWorker.controller, null, "the service worker");
    await context.setOffline(true);
    try {
      await page.reload();
      await waitScreen("Title");
      await waitFor(() => brindel.firstFrameAt() > 0, null, "the first frame");
      assert.equal(await hooks(() => brindel.canvasMismatches()), 0);
      await typeName("Hors ligne");
      await waitFor(() => brindel.text("nombrePlayersText").startsWith("1 "), null, "a player added offline");
    } finally {
      await context.setOffline(false);
    }
    assertNoErrors();
  });
});
