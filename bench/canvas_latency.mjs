// Pointer latency of the interactive canvas in Debian's Chromium, on a page
// with 50 items: for 300 pointer moves each, the time from the event to its
// overlay painted (the event's timeStamp to the end of the canvas's own
// handler, which paints the overlay before returning), and how often the
// page layer was painted during the gesture. Three gestures: hovering over
// the items, a marquee across them, and dragging one item (the moved item
// is shown on the page layer, so that one repaints once per frame).
//
//   node bench/canvas_latency.mjs [WASM_BUILD_DIR] [BRISLE_CLI]
// Uses the bundle, the static server and the browser helpers of a
// wasm-release build tree, playwright-core from web/node_modules, and
// brisle-cli (default build/debug) to make the publication.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const build = path.resolve(process.argv[2] ?? path.join(root, "build/wasm-release"));
const cli = path.resolve(process.argv[3] ?? path.join(root, "build/debug/cli/brisle-cli"));
const { chromium } = createRequire(path.join(root, "web/package.json"))("playwright-core");
const { serve } = await import(path.join(build, "web-tests/e2e/static_server.mjs"));
const { chromiumArgs, findChromium } = await import(path.join(build, "web-tests/e2e/browser.mjs"));

// 50 shapes in a 10 × 5 grid, made into a publication as a user would
// place the drawing.
const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisle-canvas-bench-"));
let shapes = "";
for (let row = 0; row < 10; row++)
  for (let col = 0; col < 5; col++)
    shapes += `<rect x="${20 + col * 70}" y="${20 + row * 55}" width="50" height="40" fill="#${(row * 5 + col).toString(16).padStart(2, "0")}60c0"/>`;
fs.writeFileSync(path.join(work, "grid.svg"), `<svg xmlns="http://www.w3.org/2000/svg" width="380" height="580">${shapes}</svg>`);
const file = path.join(work, "grid.bdtp");
execFileSync(cli, ["convert", path.join(work, "grid.svg"), "-o", file]);

const server = await serve(path.join(build, "web-editor"));
const browser = await chromium.launch({ executablePath: findChromium(), args: chromiumArgs() });

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await context.addInitScript(() => {
    window.__BRISLE_NO_FS_ACCESS__ = true;
  });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  await chooser.setFiles(file);
  await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "grid");
  await page.waitForFunction(() => document.querySelector("[data-testid=canvas]")?.getAttribute("data-page-paints"));
  const items = JSON.parse(await page.evaluate(() => window.brisle.editor.core.documentJson())).pages[0].items;
  const count = (function countItems(list) {
    return list.reduce((sum, item) => sum + (item.type === "group" ? countItems(item.children) : 1), 0);
  })(items);

  // Around the canvas's own listener, which paints the overlay before it
  // returns: a capturing listener on the host runs before it, one on the
  // overlay added later runs after it. The input latency adds the time the
  // browser held the event (Chromium delivers moves with the frame).
  await page.evaluate(() => {
    window.__latencies = [];
    window.__handler = [];
    let start = 0;
    document.querySelector("[data-testid=canvas]").addEventListener("pointermove", () => (start = performance.now()), true);
    document.querySelector("[data-testid=overlay-layer]").addEventListener("pointermove", (event) => {
      const now = performance.now();
      window.__handler.push(now - start);
      window.__latencies.push(now - event.timeStamp);
    });
  });
  const host = await page.locator("[data-testid=canvas]").boundingBox();
  const viewport = JSON.parse(await page.getAttribute("[data-testid=canvas]", "data-viewport"));
  const first = items[0].type === "group" ? items[0].children[0] : items[0];
  const toScreen = (x, y) => ({ x: host.x + viewport.originX + x * viewport.zoom, y: host.y + viewport.originY + y * viewport.zoom });
  const paints = async () => Number(await page.getAttribute("[data-testid=canvas]", "data-page-paints"));

  async function gesture(name, from, to, press) {
    await page.mouse.move(from.x, from.y);
    if (press) await page.mouse.down();
    await page.evaluate(() => {
      window.__latencies = [];
      window.__handler = [];
    });
    const before = await paints();
    for (let i = 1; i <= 300; i++) {
      const t = i / 300;
      // A zigzag, so the pointer crosses items again and again.
      const wobble = Math.sin(i / 7) * 40;
      await page.mouse.move(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + wobble);
    }
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const during = (await paints()) - before;
    if (press) await page.mouse.up();
    const input = (await page.evaluate(() => window.__latencies)).sort((a, b) => a - b);
    const handler = (await page.evaluate(() => window.__handler)).sort((a, b) => a - b);
    const ms = (value) => `${value.toFixed(2)} ms`;
    console.log(
      `[canvas-bench] ${name}: ${handler.length} moves; move handled to painted overlay p50 ${ms(percentile(handler, 50))}, ` +
        `p95 ${ms(percentile(handler, 95))}; from the input event p50 ${ms(percentile(input, 50))}, p95 ${ms(percentile(input, 95))}; ` +
        `page layer painted ${during} times during the gesture`,
    );
    return (await page.evaluate(() => window.brisle.editor.state().undoLabel));
  }

  console.log(`[canvas-bench] ${count} items on the page, zoom ${viewport.zoom.toFixed(3)}`);
  await gesture("hover", toScreen(10, 10), toScreen(380, 580), false);
  // From the desk just above and left of the page, clear of the rulers.
  await gesture("marquee", toScreen(-12, -12), toScreen(400, 600), true);
  const label = await gesture("item drag", toScreen(first.x + first.width / 2, first.y + first.height / 2), toScreen(300, 500), true);
  if (label !== "Move") throw new Error(`the item drag ended as ${label}, not a move`);
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
