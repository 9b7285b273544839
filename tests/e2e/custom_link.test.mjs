// Browser test of a shared list of « Mes catégories », in one engine a run (BRINDEL_ENGINE, as
// phone.test.mjs): a fresh profile opens a friend's link, is offered the entries, adds them and plays a
// whole game of that pack alone; the page then starts with the server stopped and still has them.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";

import { startServer } from "../../web/server.mjs";
import { openTab } from "./browser.mjs";
import { DIST, ENGINE, PHONE, gameControls, sleep } from "./page.mjs";

// What the friend sent: markup that must stay text, a repeat written otherwise, and one too short.
const SENT = ["surnoms de Julien", "<b>plats</b> ratés de <i>mamie</i>", "Surnoms de julien", "ok", "excuses bidon"];
const KEPT = ["surnoms de Julien", "<b>plats</b> ratés de <i>mamie</i>", "excuses bidon"];

let server, url, port, tab;
const pageErrors = [];

const { hooks, text, shown, waitFor, waitScreen, tap, typeName } = gameControls(() => tab);

async function toPacks() {
  await typeName("Élise");
  await typeName("Ómar");
  await typeName("Zoé");
  await waitFor(() => brindel.text("nombrePlayersText").startsWith("3 "), null, "three players");
  await tap("GoToMode");
  await waitScreen("Modes");
}

// The entry a prompt names, after its « Cite 3 » / « Citez 4 » opening.
function entryOf(prompt) {
  const m = /^Citez? [34] (.*)$/.exec(prompt);
  assert.ok(m, `not a prompt: ${prompt}`);
  return m[1];
}

before(async () => {
  assert.ok(existsSync(path.join(DIST, "sw.js")), `no phone build in ${DIST}: run web/serve.sh --build-only`);
  ({ server, url } = await startServer({ root: DIST, port: 0 }));
  port = server.address().port;
  // A fresh profile of its own: nothing kept from the other browser tests.
  tab = await openTab(ENGINE, PHONE);
  tab.onError((e) => pageErrors.push(e));
});

after(async () => {
  await tab?.close();
  server?.close();
});

test(`${ENGINE}: a friend's link adds its entries, a game draws only them, and they are there offline`, async () => {
  const link = url + "#c=1." + Buffer.from(SENT.join("\n"), "utf8").toString("base64url");
  await tab.goto(link);
  await waitScreen("Title");
  assert.equal(await shown("importPanel"), true, "the offer comes over the title screen");
  assert.equal(await text("importText"), "Ajouter 3 catégories de tes amis ?");
  assert.equal(await hooks(() => location.hash), "", "the list is taken off the address bar");
  await tap("AcceptSharedCustom");
  await waitFor(() => !brindel.elements("importPanel")[0].shown, null, "the offer closed");

  await toPacks();
  assert.equal(await text("customCount"), "3 catégories");
  await tap("EditCustom");
  await waitFor(() => brindel.elements("customPanel")[0].shown, null, "the editor");
  const rows = (await hooks(() => brindel.elements("custom_text"))).filter((e) => e.shown).map((e) => e.text);
  assert.deepEqual(rows, KEPT);
  assert.equal(await hooks(() => document.querySelector("b, i")), null, "no markup reaches the page");
  await tap("CloseCustom");
  await tap("ToutDouxSelected");
  await tap("CustomSelected");
  await tap("GoToPlay");
  await waitScreen("Play");
  await tap("CloseFirstPanel");

  for (let turn = 0; ; ++turn) {
    assert.ok(turn < 60, "the game does not end");
    if ((await hooks(() => brindel.elements("endPanel")))[0].shown) break;
    assert.ok(KEPT.includes(entryOf(await text("text1"))), await text("text1"));
    await tap("hiddenPanel");
    await sleep(450); // a verdict counts once the turn has been on screen 0.4 s
    await tap("Valide");
    await sleep(50);
  }

  // The page starts with the server stopped and still has the list and the pack ticked.
  await waitFor(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller), null, "the service worker");
  await new Promise((r) => {
    server.close(r);
    server.closeAllConnections();
  });
  try {
    await tab.reload();
    await waitScreen("Title");
    assert.equal(await shown("importPanel"), false, "the link is not offered again");
    await toPacks();
    assert.equal(await text("customCount"), "3 catégories");
    assert.deepEqual((await hooks(() => brindel.elements("selected_icon"))).map((e) => e.shown), [false, false, false, true]);
    await tap("GoToPlay");
    await waitScreen("Play");
    assert.ok(KEPT.includes(entryOf(await text("text1"))));
  } finally {
    ({ server } = await startServer({ root: DIST, port }));
  }
  pageErrors.push(...(await tab.pageErrors()));
  assert.deepEqual(pageErrors, [], "errors in the page");
});
