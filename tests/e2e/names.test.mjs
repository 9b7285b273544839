// Names in other scripts and emoji in the phone build, in one engine a run (BRINDEL_ENGINE, as
// phone.test.mjs): the browser draws what the game's font lacks, nothing is left as a box, and the page
// shows the ranking as the game drew it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";

import { startServer } from "../../web/server.mjs";
import { openTab } from "./browser.mjs";
import { DIST, ENGINE, PHONE, gameControls } from "./page.mjs";

const NAMES = ["Léa 🦄", "محمد", "李雷"];

let server, url, tab;
const pageErrors = [];

const { hooks, elements, text, waitFor, tap, toPlay } = gameControls(() => tab);

// No shown label on screen holds a character drawn as a box.
async function assertNothingBoxed(where, names) {
  for (const name of names)
    for (const e of await elements(name))
      if (e.shown && e.text) assert.equal(e.nodraw, 0, `${where}: ${name} "${e.text}" has boxes`);
}

before(async () => {
  assert.ok(existsSync(path.join(DIST, "sw.js")), `no phone build in ${DIST}: run web/serve.sh --build-only`);
  ({ server, url } = await startServer({ root: DIST, port: 0 }));
  tab = await openTab(ENGINE, PHONE);
  tab.onError((e) => pageErrors.push(e));
});

after(async () => {
  await tab?.close();
  server?.close();
});

test(`${ENGINE}: names in other scripts and emoji are drawn on every screen and in the ranking`, async () => {
  await tab.goto(url);
  await waitFor(() => window.brindel && brindel.screen() === "Title", null, "the title screen");
  for (const [i, name] of NAMES.entries()) {
    await tap("playerInput");
    await waitFor(() => document.activeElement && document.activeElement.id === "nameInput", null, "the name input");
    await tab.insertText(name);
    await tab.press("Enter");
    await waitFor((n) => brindel.text("nombrePlayersText").startsWith(n + " "), i + 1, `${name} added`);
  }
  await assertNothingBoxed("roster", ["player_name"]);

  await toPlay();
  await tap("CloseFirstPanel");
  for (let turn = 0; ; ++turn) {
    assert.ok(turn < 80, "the game does not end");
    if ((await elements("endPanel"))[0].shown) break;
    await assertNothingBoxed(`turn ${turn}`, ["playerText"]);
    await tap("hiddenPanel");
    await new Promise((r) => setTimeout(r, 450)); // a verdict counts once the turn has been on screen 0.4 s
    await tap(turn % 2 ? "Echec" : "Valide");
  }
  await assertNothingBoxed("ranking", ["scoreText"]);
  const ranking = await text("scoreText");
  for (const name of NAMES) assert.ok(ranking.includes(name + " : "), `${name} in the ranking`);

  // What the page shows of the ranking is what the game drew, and it holds the names' ink.
  assert.equal(await hooks(() => brindel.canvasMismatches()), 0);
  const [board] = await elements("scoreBoard");
  const shot = await tab.shotOf(board.rect, PHONE.width);
  const drawn = await tab.canvasPixels(shot);
  let differ = 0, colour = 0;
  for (let i = 0; i < drawn.length; i += 4) {
    const d = Math.abs(drawn[i] - shot.rgba[i]) + Math.abs(drawn[i + 1] - shot.rgba[i + 1]) + Math.abs(drawn[i + 2] - shot.rgba[i + 2]);
    if (d > 24) ++differ;
    const [r, g, b] = [shot.rgba[i], shot.rgba[i + 1], shot.rgba[i + 2]];
    if (Math.max(r, g, b) - Math.min(r, g, b) > 60 && r > 150 && b > 120) ++colour; // the unicorn's pink and lilac
  }
  assert.ok(differ < drawn.length / 4 / 100, `screenshot of the ranking differs from the canvas at ${differ} pixels`);
  assert.ok(colour > 50, "the colour emoji is drawn in colour");
  pageErrors.push(...(await tab.pageErrors()));
  assert.deepEqual(pageErrors, [], "errors in the page");
});
