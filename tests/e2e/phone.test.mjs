// Browser tests of the phone build, in one engine a run (BRINDEL_ENGINE: chromium, firefox or webkit;
// tests/e2e/run.sh runs all three). They play whole games through the page as a group would: names typed
// through the page's own input, packs chosen, every turn revealed and judged, the countdown run out once
// with its buzzer, the ranking, the share, a rotation, the accents of the name field, a reload that must
// keep the saves, and a start with the server gone. Taps are touches where the engine offers touch,
// mouse clicks otherwise. The canvas has no DOM controls: window.brindel (platform/web/WebTestHooks.cpp)
// says where they are.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";

import { startServer } from "../../web/server.mjs";
import { decodePng } from "./png.mjs";
import { openTab } from "./browser.mjs";
import { DIST, ENGINE, PHONE, gameControls, sleep } from "./page.mjs";

const SHORT = { width: ENGINE === "webkit" ? 448 : 360, height: 560 };
const px = (css) => Math.round(css * PHONE.scale);

let server, url, port, tab;
const pageErrors = [];

// ---- helpers ----

const { hooks, screen, text, elements, waitFor, waitScreen, tap, focusNameField, toPlay } = gameControls(() => tab);
const shownOf = async (name) => (await elements(name)).map((e) => e.shown);

async function open() {
  await tab.goto(url);
  await waitScreen("Title");
}

// Each test starts from a known phone, whatever the test before it left: the page as on a first visit
// (or with only the saves given), at the phone's size, with no error kept from before.
async function start(stored = {}) {
  await tab.resetStorage(url, stored);
  pageErrors.length = 0;
  await tab.setViewport(PHONE.width, PHONE.height);
  await open();
}

async function reload() {
  pageErrors.push(...(await tab.pageErrors()));
  await tab.reload();
  await waitScreen("Title");
}

// The page at a new size, once the game has laid its screen out for it.
async function resizeTo(w, h) {
  await tab.setViewport(w, h);
  await waitFor(
    ([pw, ph]) => {
      const c = document.getElementById("canvas");
      return c.width === pw && c.height === ph && brindel.pixelSize()[0] === pw && brindel.pixelSize()[1] === ph;
    },
    [px(w), px(h)],
    `a ${w}x${h} canvas`,
  );
}

async function typeName(name) {
  await focusNameField();
  await tab.type(name);
  await tab.press("Enter");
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

async function addPlayers(names) {
  for (const [i, name] of names.entries()) {
    await typeName(name);
    await waitFor((n) => brindel.text("nombrePlayersText").startsWith(n + " "), i + 1, `${name} added`);
  }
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
    await sleep(450); // a verdict counts once the turn has been on screen 0.4 s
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

async function assertNoErrors() {
  pageErrors.push(...(await tab.pageErrors()));
  assert.deepEqual(pageErrors, [], "errors in the page");
}

// The share's download and copied message, as the page hands them over (the download is kept from
// reaching the browser outside Chromium, whose real download the test takes instead).
async function catchShare() {
  await hooks((passDownload) => {
    window.__shared = { downloads: [], copied: [] };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download) window.__shared.downloads.push({ name: this.download, href: this.href });
      if (passDownload || !this.download) click.call(this);
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      const write = navigator.clipboard.writeText.bind(navigator.clipboard);
      navigator.clipboard.writeText = (t) => (window.__shared.copied.push(t), write(t).catch(() => {}));
    }
  }, ENGINE === "chromium");
}

async function sharedPng() {
  if (ENGINE === "chromium") {
    const [download] = await Promise.all([tab.page.waitForEvent("download"), tap("ClickShare")]);
    return { name: download.suggestedFilename(), png: readFileSync(await download.path()) };
  }
  await tap("ClickShare");
  await waitFor(() => window.__shared.downloads.length > 0, null, "the share's download");
  const { name, base64 } = await hooks(async () => {
    const d = window.__shared.downloads[0];
    const bytes = new Uint8Array(await (await fetch(d.href)).arrayBuffer());
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { name: d.name, base64: btoa(s) };
  });
  return { name, png: Buffer.from(base64, "base64") };
}

// ---- set-up ----

before(async () => {
  assert.ok(existsSync(path.join(DIST, "sw.js")), `no phone build in ${DIST}: run web/serve.sh --build-only`);
  ({ server, url } = await startServer({ root: DIST, port: 0 }));
  port = server.address().port;
  tab = await openTab(ENGINE, PHONE);
  await tab.grant(new URL(url).origin);
  tab.onError((e) => pageErrors.push(e));
});

after(async () => {
  await tab?.close();
  server?.close();
});

// ---- the tests ----

describe(`phone build in ${ENGINE}`, { concurrency: false }, () => {
  test("a whole game: names, packs, every turn, the countdown's buzzer, the ranking and the share", async () => {
    await start();

    // One canvas pixel per device pixel; "Quitter" is there but hidden.
    const size = await hooks(() => {
      const c = document.getElementById("canvas");
      return [c.width, c.height, brindel.pixelSize()];
    });
    assert.deepEqual(size, [px(PHONE.width), px(PHONE.height), [px(PHONE.width), px(PHONE.height)]]);
    assert.equal(await hooks(() => brindel.rectOf("Quitter")), null);
    assert.deepEqual(await shownOf("Quitter"), [false]);

    // Typed on the keyboard, Enter adds the player; the input stays focused and empty for the next
    // name, so the phone's keyboard stays up.
    await typeName("Alice");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("1 "), null, "Alice added");
    await waitFor(() => document.getElementById("nameInput").value === "", null, "the input emptied");
    assert.deepEqual(
      await hooks(() => [document.getElementById("nameForm").style.display, document.activeElement.id]),
      ["block", "nameInput"],
    );

    if (ENGINE === "chromium") {
      // Android keyboards compose words: still composing, the "+" button reads what the input shows.
      await focusNameField();
      const cdp = await tab.context.newCDPSession(tab.page);
      for (const partial of ["B", "Bo", "Bob"])
        await cdp.send("Input.imeSetComposition", { text: partial, selectionStart: partial.length, selectionEnd: partial.length });
      await tap("AddPlayer");
    } else {
      await focusNameField();
      await tab.type("Bob");
      await tap("AddPlayer");
    }
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "Bob added");
    assert.equal(await text("playerInput"), "", "the field is emptied once the player is added");

    await typeName("Chloé");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("3 "), null, "Chloé added");
    const rows = (await elements("player_name")).filter((e) => e.shown).map((e) => e.text);
    assert.deepEqual(rows, ["Alice", "Bob", "Chloé"]);

    // A still screen costs nothing: once the frames the last event asked for have run, the loop sleeps
    // and no frame runs until the next event, however long that takes.
    await waitFor(() => brindel.asleep(), null, "the frame loop asleep");
    const framesBefore = await hooks(() => brindel.frames());
    await sleep(600);
    assert.deepEqual(await hooks(() => [brindel.frames(), brindel.asleep()]), [framesBefore, true], "frames ran on a still screen");

    // A keyboard on the page: Escape closes the rules; Tab rings the gear, then lands in the name input;
    // Escape leaves it.
    await tap("DisplayRules");
    assert.deepEqual(await shownOf("rulesPanel"), [true]);
    await tab.press("Escape");
    await waitFor(() => !brindel.elements("rulesPanel")[0].shown, null, "the rules closed by Escape");
    await tab.press("Tab");
    await tab.press("Tab");
    await waitFor(() => document.activeElement && document.activeElement.id === "nameInput", null, "Tab to the name input");
    await tab.press("Escape");
    await waitFor(() => document.getElementById("nameForm").style.display === "none", null, "Escape out of the input");

    // Packs: Tout doux is chosen at the first visit; take Culture G instead.
    await tap("GoToMode");
    await waitScreen("Modes");
    assert.deepEqual(await shownOf("selected_icon"), [true, false, false, false]);
    await tap("CultureSelected");
    await tap("ToutDouxSelected");
    assert.deepEqual(await shownOf("selected_icon"), [false, true, false, false]);
    await tap("GoToPlay");
    await waitScreen("Play");

    // The screen stays awake during the game.
    await waitFor(() => brindel.wakeLockHeld(), null, "the screen wake lock");

    // The first countdown runs out: its buzzer must reach WebAudio (the null sink of run.sh plays it),
    // unlocked by the taps. While the page is hidden (a phone call) the countdown stands still.
    const firstReveal = async () => {
      await setHidden(true);
      const standing = await text("timerText");
      await sleep(1500);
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
    const shot = await tab.shotOf(board.rect, PHONE.width);
    const drawn = await tab.canvasPixels(shot);
    let differ = 0, ink = 0;
    for (let i = 0; i < drawn.length; i += 4) {
      const d = Math.abs(drawn[i] - shot.rgba[i]) + Math.abs(drawn[i + 1] - shot.rgba[i + 1]) + Math.abs(drawn[i + 2] - shot.rgba[i + 2]);
      if (d > 24) ++differ;
      if (shot.rgba[i] < 80 && shot.rgba[i + 1] < 80 && shot.rgba[i + 2] < 80) ++ink;
    }
    assert.ok(differ < drawn.length / 4 / 100, `screenshot of the ranking differs from the canvas at ${differ} pixels`);
    assert.ok(ink > 500, "the ranking board shows its lines");

    // No Web Share with files here: the picture is downloaded and the message copied.
    await catchShare();
    const { name, png } = await sharedPng();
    assert.equal(name, "shared img.png");
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "PNG signature");
    assert.equal(png.subarray(12, 16).toString("latin1"), "IHDR");
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [px(PHONE.width), px(PHONE.height)]);
    assert.ok(decodePng(png).rgba.length > 0, "the PNG decodes");
    const copied = await hooks(() => window.__shared.copied);
    assert.equal(copied.length, 1, "the message is copied");
    assert.match(copied[0], /^Voilà les scores incroyables de ma partie de Brindel/);
    assert.ok(copied[0].endsWith(" : " + url), `the message brings friends to this page: ${copied[0]}`);

    const log = await hooks(() => brindel.log());
    assert.deepEqual(log.filter((l) => /could not save|not loaded/.test(l)), []);
    await assertNoErrors();
  });

  test("the canvas follows a rotation and stays crisp", async () => {
    await start();
    await addPlayers(["Alice", "Bob", "Chloé"]);
    await toPlay();
    await playGame(() => "Valide");
    for (const [w, h] of [[PHONE.height, PHONE.width], [PHONE.width, PHONE.height]]) {
      await resizeTo(w, h);
      assert.equal(await hooks(() => brindel.canvasMismatches()), 0);
      // Taps land on what is drawn at the new size.
      assert.deepEqual(await shownOf("endPanel"), [true]);
    }
    await tap("GoToTitle");
    await waitScreen("Title");
    await waitFor(() => !brindel.wakeLockHeld(), null, "the wake lock released off the play screen");
    await assertNoErrors();
  });

  test("each way of copying to the canvas shows exactly the framebuffer", async () => {
    await start();
    for (const way of ["2d", "2d-cpu", "webgl"]) {
      await tab.goto(`${url}?present=${way}`);
      await waitScreen("Title");
      const taken = await hooks(() => brindel.presentPath());
      if (taken !== way) {
        // Without WebGL (Firefox with no display) the 2D canvas stands in, and the log says so.
        assert.equal(way, "webgl", `${way} asked, ${taken} taken`);
        assert.ok((await hooks(() => brindel.log())).some((l) => l.includes("no webgl canvas")), "the stand-in is logged");
      }
      // Partial redraws: the field, the roster, the reveal and one countdown second.
      await typeName("Zoé");
      await typeName("Yann");
      await waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "two players");
      await toPlay();
      await tap("CloseFirstPanel");
      await tap("hiddenPanel");
      const digit = await text("timerText");
      await waitFor((d) => brindel.text("timerText") !== d, digit, "a countdown second");
      await sleep(100);
      assert.equal(await hooks(() => brindel.canvasMismatches()), 0, `${taken} copies`);
    }
    await open();
    await assertNoErrors();
  });

  test("a short phone: capital accents show whole in the name field while typing", async () => {
    await start();
    await resizeTo(SHORT.width, SHORT.height);
    await focusNameField();
    // No caret in the pictures: it blinks.
    await hooks(() => {
      const s = document.createElement("style");
      s.textContent = "#nameInput { caret-color: transparent !important; }";
      document.head.appendChild(s);
    });
    await tab.type("Éloïse");
    await waitFor(() => document.getElementById("nameInput").value === "Éloïse", null, "Éloïse in the field");
    const field = await hooks(() => {
      const r = document.getElementById("nameInput").getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    await sleep(100);
    const accented = await tab.shotOf(field, SHORT.width);
    // The same word without its accent, shown by the same field: only the accent may differ.
    await hooks(() => (document.getElementById("nameInput").value = "Eloïse"));
    await sleep(100);
    const plain = await tab.shotOf(field, SHORT.width);
    let accent = 0, top = accented.height;
    for (let i = 0; i < plain.rgba.length; i += 4) {
      const d = Math.abs(accented.rgba[i] - plain.rgba[i]) + Math.abs(accented.rgba[i + 1] - plain.rgba[i + 1]) + Math.abs(accented.rgba[i + 2] - plain.rgba[i + 2]);
      if (d > 90) {
        ++accent;
        top = Math.min(top, Math.floor(i / 4 / plain.width));
      }
    }
    const k = accented.width / field.width;
    assert.ok(accent >= 4 * k * k, `the accent of « É » is missing from the field (${accent} pixels differ)`);
    // A clipped accent is cut at the top of the text's box: a whole one has clear rows above it.
    assert.ok(top >= k, `the accent of « É » touches the top of the field (row ${top})`);

    await hooks(() => (document.getElementById("nameInput").value = "Éloïse"));
    await tab.press("Enter");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("1 "), null, "Éloïse added");
    assert.deepEqual((await elements("player_name")).filter((e) => e.shown).map((e) => e.text), ["Éloïse"]);
    await tap("delete_button");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("0 "), null, "Éloïse deleted");
    await resizeTo(PHONE.width, PHONE.height);
    await assertNoErrors();
  });

  test("a squat window: the roster scrolls under the wheel and a drag, and a drag deletes nothing", async () => {
    await start();
    await resizeTo(448, 500);
    const names = ["Maximilien-Alexandre", "Jo", "Léa", "Anne-Sophie", "Bartholomé", "Zoé", "Jean-Christophe", "Ulysse"];
    for (const name of names) await typeName(name);
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("8 "), null, "eight players");
    const list = (await elements("bigPanel"))[0].rect;
    const cx = list.x + list.width / 2, cy = list.y + list.height / 2;
    const firstTop = async () => (await elements("delete_button")).filter((e) => e.shown)[0].rect.y;
    const scrolled = (further) =>
      waitFor(([top, down]) => {
        const y = brindel.elements("delete_button").filter((e) => e.shown)[0].rect.y;
        return down ? y < top : y > top;
      }, further, further[1] ? "the roster scrolled down" : "the roster scrolled up");
    // The wheel over the roster, in lines as a mouse wheel gives them.
    const wheel = (lines) =>
      hooks(([x, y, d]) => {
        const c = document.getElementById("canvas");
        c.dispatchEvent(new WheelEvent("wheel", { deltaY: d, deltaMode: 1, clientX: x, clientY: y, bubbles: true, cancelable: true }));
      }, [cx, cy, lines]);
    let top = await firstTop();
    assert.ok(top < list.y, "the newest name is in view, the first scrolled away");
    await wheel(-40);
    await scrolled([top, false]);

    // A drag that starts on a row: a finger where the engine has touch, else the mouse.
    top = await firstTop();
    if (ENGINE === "chromium") {
      const cdp = await tab.context.newCDPSession(tab.page);
      const touch = (type, y) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x: cx, y }] });
      await touch("touchStart", cy);
      for (let i = 1; i <= 10; ++i) await touch("touchMove", cy - 10 * i);
      await touch("touchEnd", cy - 100);
    } else {
      await hooks(([x, y]) => {
        const c = document.getElementById("canvas");
        const fire = (type, dy) => c.dispatchEvent(new MouseEvent(type, { clientX: x, clientY: y + dy, button: 0, buttons: type === "mouseup" ? 0 : 1, bubbles: true, cancelable: true }));
        fire("mousedown", 0);
        for (let i = 1; i <= 10; ++i) fire("mousemove", -10 * i);
        fire("mouseup", -100);
      }, [cx, cy]);
    }
    await scrolled([top, true]);
    assert.equal(await playerCount(), 8, "the drag deleted nothing");

    top = await firstTop();
    await wheel(-40);
    await scrolled([top, false]);
    await tap("delete_button", 1);
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("7 "), null, "the first name deleted");
    assert.equal((await elements("player_name")).filter((e) => e.shown)[0].text, "Jo");
    await resizeTo(PHONE.width, PHONE.height);
    for (let n = 7; n > 0; --n) {
      await tap("delete_button");
      await waitFor((k) => brindel.text("nombrePlayersText").startsWith(k + " "), n - 1, `${n - 1} players`);
    }
    await assertNoErrors();
  });

  test("after a reload the chosen packs and the rating counter are still there; a silent browser is told so once", async () => {
    // A first game on Culture G in place of Tout doux.
    await start();
    await addPlayers(["Alice", "Bob", "Chloé"]);
    await tap("GoToMode");
    await waitScreen("Modes");
    await tap("CultureSelected");
    await tap("ToutDouxSelected");
    await tap("GoToPlay");
    await waitScreen("Play");
    await playGame(() => "Valide");
    await tap("GoToTitle");
    await waitScreen("Title");

    await reload();
    // This time the browser never lets its audio run (Firefox with no sound device does so).
    await hooks(() => {
      const Real = window.AudioContext || window.webkitAudioContext;
      class Stuck extends Real {
        get state() {
          return "suspended";
        }
        resume() {
          return new Promise(() => {});
        }
      }
      window.AudioContext = window.webkitAudioContext = Stuck;
    });
    assert.equal(await playerCount(), 0, "the roster is not kept");
    await typeName("Alice");
    await typeName("Bob");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "two players");
    await tap("GoToMode");
    await waitScreen("Modes");
    assert.deepEqual(await shownOf("selected_icon"), [false, true, false, false], "packs restored");
    await tap("GoToPlay");
    await waitScreen("Play");
    const silentTimeOut = async () => {
      await waitFor(() => brindel.log().includes("timer_on : False"), null, "the countdown run out", 30000);
      assert.equal(await hooks(() => brindel.soundsPlayed()), 0, "a sound counted as played while the audio never ran");
      const said = (await hooks(() => brindel.log())).filter((l) => /sound not played/.test(l));
      assert.equal(said.length, 1, `one log line for the missing sound: ${said}`);
    };
    await playGame(() => "Valide", silentTimeOut);
    // The counter came back as 1: this second game brings the rating prompt up.
    await waitFor(() => {
      const r = brindel.rectOf("AcceptToRate");
      return !!r && r.y >= 0 && r.y + r.height <= innerHeight;
    }, null, "the rating prompt");
    // No store page is set apart from this page: the prompt invites friends to it, through the share
    // sheet (a stand-in here, as headless Chromium has none).
    assert.equal(await text("rateText"), "Fais découvrir Brindel à tes amis");
    await hooks(() => {
      window.brindelShared = [];
      Object.defineProperty(navigator, "canShare", { value: () => true, configurable: true });
      Object.defineProperty(navigator, "share", {
        value: (data) => {
          window.brindelShared.push(data);
          return Promise.resolve();
        },
        configurable: true,
      });
    });
    await tap("AcceptToRate");
    await waitFor(() => window.brindelShared.length === 1, null, "the share sheet");
    const shared = await hooks(() => window.brindelShared[0]);
    assert.ok(shared.text.endsWith(" : " + url), `the invitation brings friends to this page: ${shared.text}`);
    await hooks(() => {
      delete navigator.canShare;
      delete navigator.share;
    });
    await assertNoErrors();
  });

  test("with the server stopped, after the first visit, the game still starts", async () => {
    await start();
    await waitFor(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller), null, "the service worker");
    await new Promise((r) => {
      server.close(r);
      server.closeAllConnections();
    });
    try {
      await reload();
      await waitFor(() => brindel.firstFrameAt() > 0, null, "the first frame");
      assert.equal(await hooks(() => brindel.canvasMismatches()), 0);
      await typeName("Hors ligne");
      await waitFor(() => brindel.text("nombrePlayersText").startsWith("1 "), null, "a player added offline");
    } finally {
      ({ server } = await startServer({ root: DIST, port }));
    }
    await assertNoErrors();
  });

  test("a later visit takes the page and its program from the cache, not the network", async () => {
    await start();
    await waitFor(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller), null, "the service worker");
    const fetched = [];
    const record = (req) => fetched.push(req.url);
    server.on("request", record);
    try {
      await reload();
      await waitFor(() => brindel.firstFrameAt() > 0, null, "the first frame");
    } finally {
      server.off("request", record);
    }
    // The page, which holds the program, and any script or wasm; not the service worker's own script,
    // which the browser may ask for at any navigation to look for an update (WebKit now and then does
    // so during this reload).
    const program = (u) => /^\/(index\.html)?([?#]|$)/.test(u) || (/\.(js|wasm)([?#]|$)/.test(u) && !/^\/sw\.js/.test(u));
    assert.deepEqual(fetched.filter(program), [], "the page or program files asked of the server");
    // The service worker keeps the program apart from the page: the loader comes as a file.
    assert.equal(await hooks(() => document.querySelectorAll("script[src]").length), 1, "the loader as a file");
    await assertNoErrors();
  });

  test("a start that traps before its first frame reloads once, and only once in a row", async () => {
    await start();
    // As if the program had trapped as it started: the page has not shown a frame yet.
    const trap = (mark) =>
      hooks((m) => {
        window.__mark = m;
        Module.brindelFirstFrameAt = 0;
        dispatchEvent(new ErrorEvent("error", { message: "trap", error: new WebAssembly.RuntimeError("trap") }));
      }, mark);
    await trap("first");
    await waitFor(() => window.__mark === undefined && window.brindel && brindel.firstFrameAt() > 0, null, "the page started again");
    await tab.watchErrors?.();
    assert.equal(await hooks(() => sessionStorage.getItem("brindel.restarted")), null, "a shown frame ends the reload's guard");
    await hooks(() => sessionStorage.setItem("brindel.restarted", "1"));
    await trap("second");
    await sleep(500);
    assert.equal(await hooks(() => window.__mark), "second", "a second trap in a row does not reload");
    await tab.pageErrors();
    pageErrors.length = 0;
  });
});

describe("phone build, an unreadable save", { concurrency: false }, () => {
  test("is kept aside under its own key, still there after a reload", async () => {
    const key = "brindel/data/brindel.sav";
    const broken = '{"ModeList":{"__type":"ModeList","value":[{"name":"Tout';
    await start({ [key]: broken });
    await typeName("Alice");
    await typeName("Bob");
    await waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "two players");
    await tap("GoToMode");
    await waitScreen("Modes");
    assert.deepEqual(await shownOf("selected_icon"), [true, false, false, false], "the authored packs");
    await tap("GoToPlay"); // the first save keeps the unreadable file aside, then starts afresh
    await waitScreen("Play");
    await reload();
    const [kept, save] = await hooks((k) => [localStorage.getItem(k + ".corrupt"), localStorage.getItem(k)], key);
    assert.equal(kept, broken);
    assert.ok(save.startsWith('{"ModeList":'), `a fresh save: ${save}`);
    await assertNoErrors();
  });
});
