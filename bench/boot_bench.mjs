// Boot time of the web editor in Debian's Chromium: from navigation start to
// the ready editor, over several cold page loads (new browser context each,
// so nothing is cached), with the stage at which the fonts finished.
//
//   node bench/boot_bench.mjs [WASM_BUILD_DIR] [RUNS] [MBIT] [FILE]
// Uses the bundle and the static server of a wasm-release build tree and
// playwright-core from web/node_modules. MBIT throttles the network as
// Chromium's developer tools do (that many Mbit/s down and up, 20 ms
// latency); 0 or none leaves it alone. With FILE (a Word document, say),
// the last load then places it with Import File… and reports the time from
// choosing the file to the next painted frame, and the layout of the
// result once more with the engine's caches cleared.

import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const build = path.resolve(process.argv[2] ?? path.join(root, "build/wasm-release"));
const runs = Number(process.argv[3] ?? 7);
const mbit = Number(process.argv[4] ?? 0);
const placed = process.argv[5] ? path.resolve(process.argv[5]) : null;
let importTiming = null;
const { chromium } = createRequire(path.join(root, "web/package.json"))("playwright-core");
const { serve } = await import(path.join(build, "web-tests/e2e/static_server.mjs"));

const server = await serve(path.join(build, "web-editor"));
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: process.env.BRISLE_CHROMIUM ?? "/usr/bin/chromium", args });
const samples = [];
try {
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext();
    await context.addInitScript(() => {
      // The browser's own pickers cannot be driven; the hidden file input can.
      window.__BRISLE_NO_FS_ACCESS__ = true;
      const marks = {};
      window.__bootMarks = marks;
      new MutationObserver(() => {
        const stage = document.querySelector("[data-testid=boot-stage]")?.textContent ?? "";
        if (stage === "Loading plug-ins…" && marks.fonts === undefined) marks.fonts = performance.now();
        if (document.querySelector("[data-testid=editor]") && marks.ready === undefined) {
          marks.ready = performance.now();
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    const page = await context.newPage();
    if (mbit > 0) {
      const cdp = await context.newCDPSession(page);
      await cdp.send("Network.enable");
      const bytesPerSecond = (mbit * 1_000_000) / 8;
      await cdp.send("Network.emulateNetworkConditions", {
        offline: false,
        latency: 20,
        downloadThroughput: bytesPerSecond,
        uploadThroughput: bytesPerSecond,
      });
    }
    await page.goto(server.url);
    await page.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
    samples.push(await page.evaluate(() => window.__bootMarks));
    if (placed && i === runs - 1) importTiming = await timeImport(page, placed);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
// From choosing the file in Import File… to the next frame painted after
// the publication changed, then the layout of the result from cold caches.
async function timeImport(page, file) {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.evaluate(() => void window.brisle.editor.execute("insert.file")),
  ]);
  const before = await page.evaluate(() => window.brisle.editor.state().version);
  const started = await page.evaluate(() => performance.now());
  await chooser.setFiles(file);
  const shown = await page.evaluate(
    (version) =>
      new Promise((resolve) => {
        const check = () => {
          if (window.brisle.editor.state().version !== version) {
            requestAnimationFrame(() => resolve(performance.now()));
          } else {
            requestAnimationFrame(check);
          }
        };
        check();
      }),
    before,
  );
  const layoutMs = await page.evaluate(() => {
    const core = window.brisle.editor.core;
    core.invalidateLayout();
    return core.layoutNow();
  });
  return { shownMs: shown - started, layoutMs };
}

const stat = (key) => {
  const values = samples.map((s) => s[key]).sort((a, b) => a - b);
  const median = values[Math.floor(values.length / 2)];
  return `median ${median.toFixed(0)} ms, min ${values[0].toFixed(0)} ms, max ${values.at(-1).toFixed(0)} ms`;
};
const link = mbit > 0 ? `, ${mbit} Mbit/s` : "";
console.log(`boot to ready editor (${runs} cold loads${link}): ${stat("ready")}`);
console.log(`fonts loaded and registered:           ${stat("fonts")}`);
if (importTiming) {
  console.log(
    `Import File… of ${path.basename(placed)}: shown ${importTiming.shownMs.toFixed(0)} ms after the file ` +
      `was chosen (its layout, caches cleared: ${importTiming.layoutMs.toFixed(0)} ms)`,
  );
}
