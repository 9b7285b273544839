// What the browser tests of the phone build share: where the build is, the engine and phone of the run,
// and the game's controls, which the canvas does not hold as DOM elements: window.brindel
// (platform/web/WebTestHooks.cpp) says where they are.
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { ENGINES } from "./browser.mjs";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const DIST = process.env.BRINDEL_WEB_DIST || path.join(ROOT, "build/web/dist");
export const ENGINE = process.env.BRINDEL_ENGINE || "chromium";
assert.ok(ENGINES.includes(ENGINE), `BRINDEL_ENGINE=${ENGINE}: one of ${ENGINES.join(", ")}`);
// WebKit's MiniBrowser window is never narrower than 447 px, and Xvfb gives it 2 device px per CSS px.
export const PHONE =
  ENGINE === "webkit" ? { width: 448, height: 915, scale: 2 } : { width: 412, height: 915, scale: 2.625 };

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's controls in the tab a test file opens; `currentTab` gives it, as files open theirs in before().
export function gameControls(currentTab) {
  const hooks = (fn, arg) => currentTab().evaluate(fn, arg);
  const screen = () => hooks(() => brindel.screen());
  const text = (name) => hooks((n) => brindel.text(n), name);
  const elements = (name) => hooks((n) => brindel.elements(n), name);
  const shown = async (name) => (await elements(name)).map((e) => e.shown)[0];
  const waitFor = (fn, arg, what, timeout) => currentTab().waitFor(fn, arg, what, timeout);
  const waitScreen = (name) => waitFor((n) => window.brindel && brindel.screen() === n, name, `screen ${name}`);

  // A finger (or the mouse) on the centre of the n-th visible control called `name`.
  async function tap(name, n = 1) {
    const r = await hooks(([c, i]) => brindel.rectOf(c, i), [name, n]);
    assert.ok(r, `no visible control ${name} on screen ${await screen()}`);
    await currentTab().tap(r.x + r.width / 2, r.y + r.height / 2);
  }

  async function focusNameField() {
    await tap("playerInput");
    await waitFor(() => document.activeElement && document.activeElement.id === "nameInput", null, "the name input");
  }

  // A name given to the page's input at once, as a keyboard's suggestion would, then Return.
  async function typeName(name) {
    await focusNameField();
    await currentTab().insertText(name);
    await currentTab().press("Enter");
  }

  // From the roster through the pack screen, with the packs as they are, to the play screen.
  async function toPlay() {
    await tap("GoToMode");
    await waitScreen("Modes");
    await tap("GoToPlay");
    await waitScreen("Play");
  }

  return { hooks, screen, text, elements, shown, waitFor, waitScreen, tap, focusNameField, typeName, toPlay };
}
