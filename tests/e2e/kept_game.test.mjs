// Browser test of the kept game, in one engine a run (BRINDEL_ENGINE, as phone.test.mjs): a game
// stopped by a reload after three verdicts comes back through « Reprendre la partie » at the fourth
// turn, ends with a ranking that counts every verdict, comes back once more on its end panel after a
// reload, and is gone once the players leave the end panel.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";

import { startServer } from "../../web/server.mjs";
import { openTab } from "./browser.mjs";
import { DIST, ENGINE, PHONE, gameControls, sleep } from "./page.mjs";

const KEPT_KEY = "brindel/data/brindel-partie.sav";
const SAVE_KEY = "brindel/data/brindel.sav";

let server, url, tab;
const pageErrors = [];

const { hooks, text, shown, waitFor, waitScreen, tap, typeName, toPlay } = gameControls(() => tab);
const stored = (key) => hooks((k) => localStorage.getItem(k), key);

// A verdict on the turn shown: the player named must be the one expected.
async function judge(verdict, player) {
  assert.equal(await text("playerText"), player);
  await sleep(450); // a verdict counts once the turn has been on screen 0.4 s
  await tap(verdict);
}

before(async () => {
  assert.ok(existsSync(path.join(DIST, "sw.js")), `no phone build in ${DIST}: run web/serve.sh --build-only`);
  ({ server, url } = await startServer({ root: DIST, port: 0 }));
  // A fresh profile of its own: nothing kept from the other browser tests.
  tab = await openTab(ENGINE, PHONE);
  tab.onError((e) => pageErrors.push(e));
});

after(async () => {
  await tab?.close();
  server?.close();
});

test(`${ENGINE}: a game closed after three verdicts comes back at the fourth turn and counts every verdict`, async () => {
  await tab.goto(url);
  await waitScreen("Title");
  assert.equal(await shown("ResumeGame"), false, "nothing to resume on a first visit");
  await typeName("Élise");
  await typeName("Ómar");
  await waitFor(() => brindel.text("nombrePlayersText").startsWith("2 "), null, "two players");
  await toPlay();
  await tap("CloseFirstPanel");

  // Two players take turns in roster order: never a pair.
  await judge("Valide", "Élise");
  await judge("Valide", "Ómar");
  await tap("hiddenPanel");
  await judge("Echec", "Élise");
  await waitFor((k) => localStorage.getItem(k) !== null, KEPT_KEY, "the kept game in local storage");
  const promptBefore = await text("text1");
  await tap("hiddenPanel"); // the fourth turn is revealed when the tab goes

  await tab.reload();
  await waitScreen("Title");
  assert.equal(await text("nombrePlayersText"), "0 / 8 joueurs");
  assert.equal(await shown("ResumeGame"), true);
  await tap("ResumeGame");
  await waitScreen("Play");
  assert.equal(await text("playerText"), "Ómar");
  assert.equal(await shown("hiddenPanel"), true, "the prompt is covered again");
  assert.equal(await shown("firstPanel"), false);
  assert.equal(await text("timerText"), "7");
  assert.notEqual(await text("text1"), "", "the fourth turn has its prompt");
  assert.notEqual(promptBefore, null);

  // The thirteen turns left, all won: Élise 2 + 0 + 6 × 2, Ómar 2 + 7 × 2.
  for (let turn = 4; turn <= 16; ++turn) await judge("Valide", turn % 2 ? "Élise" : "Ómar");
  await waitFor(() => brindel.elements("endPanel")[0].shown, null, "the end panel");
  assert.equal(await text("scoreText"), "Ómar : 16\nÉlise : 14\n");

  // Closed on the end panel: the ranking comes back, « Rejouer » still plays the same roster.
  await tab.reload();
  await waitScreen("Title");
  await tap("ResumeGame");
  await waitScreen("Play");
  assert.equal(await shown("endPanel"), true);
  assert.equal(await text("scoreText"), "Ómar : 16\nÉlise : 14\n");
  await tap("PlayAgain");
  await waitFor(() => !brindel.elements("endPanel")[0].shown, null, "a new game");
  assert.equal(await text("playerText"), "Élise");
  assert.equal(await stored(KEPT_KEY), null, "leaving the end panel removes the kept game");

  // The new game is kept in its turn when the page goes.
  await tab.reload();
  await waitScreen("Title");
  await tap("ResumeGame");
  await waitScreen("Play");
  assert.equal(await text("playerText"), "Élise");
  assert.equal(await shown("endPanel"), false);
  assert.ok(!(await stored(SAVE_KEY)).includes('"partie"'), "the game in progress never enters the save file");
  pageErrors.push(...(await tab.pageErrors()));
  assert.deepEqual(pageErrors, [], "errors in the page");
});

test(`${ENGINE}: hiding the page keeps a game that has had no verdict yet`, async () => {
  // Whatever the test before left: nothing stored, no error kept.
  await tab.resetStorage(url);
  pageErrors.length = 0;
  await tab.goto(url);
  await waitScreen("Title");
  await typeName("Lou");
  await typeName("Max");
  await toPlay();
  assert.equal(await stored(KEPT_KEY), null);
  await hooks(() => {
    Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  assert.notEqual(await stored(KEPT_KEY), null, "kept as the page was hidden");
  await tab.reload();
  await waitScreen("Title");
  await tap("ResumeGame");
  await waitScreen("Play");
  assert.equal(await text("playerText"), "Lou");
  pageErrors.push(...(await tab.pageErrors()));
  assert.deepEqual(pageErrors, [], "errors in the page");
});
