// Shrinks emscripten's loader for the first visit with Debian's terser: compressed, and every name
// mangled, top-level ones too, but `Module`, which the page sets before the loader runs. Everything
// else the page, the tests and the benchmarks reach goes through properties (Module.x, window.brindel),
// which keep their names. About a fifth fewer bytes once brotli has had its go. The service worker
// goes through it too (it names nothing outside itself).
// Usage: node web/minify.mjs IN OUT   (NODE_PATH=/usr/share/nodejs; apt-get install node-terser)
import { readFile, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";

const [input, output] = process.argv.slice(2);
if (!input || !output || process.argv.length > 4) {
  console.error("usage: node web/minify.mjs IN OUT");
  process.exit(2);
}
let minify;
try {
  // Debian installs node modules outside node's own search path: NODE_PATH, as for emscripten.
  ({ minify } = createRequire(import.meta.url)("terser"));
} catch {
  console.error("minify: terser not found (apt-get install node-terser; NODE_PATH=/usr/share/nodejs)");
  process.exit(1);
}
const source = await readFile(input, "utf8");
const result = await minify(source, {
  toplevel: true,
  compress: { passes: 2 },
  mangle: { toplevel: true, reserved: ["Module"] },
  format: { comments: false },
});
if (!result.code) {
  console.error(`minify: terser gave nothing for ${input}`);
  process.exit(1);
}
await writeFile(output, result.code);
