// Debian's Chromium for the browser tests and the web benchmark: found on PATH, never downloaded.
import { accessSync, constants } from "node:fs";
import path from "node:path";

export const LAUNCH_ARGS = [
  "--headless",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export function chromiumPath() {
  const names = ["chromium", "chromium-browser"];
  const dirs = (process.env.PATH || "").split(path.delimiter).filter(Boolean);
  for (const dir of [...dirs, "/usr/bin"])
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  throw new Error("Chromium not found on PATH: apt-get install chromium");
}
