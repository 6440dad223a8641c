// Typing latency of the web editor in Debian's Chromium: from a keydown in
// the hidden text input to the frame that shows the typed character and
// the caret (the animation frame after the core handled the input and the
// canvas painted), over 500 keystrokes typed into a text box on page 100
// of a 200-page publication whose one story flows through every page.
//
//   node bench/typing_latency.mjs [WASM_BUILD_DIR] [KEYSTROKES]
// The publication is made by brisle-cli convert from generated text (a
// native brisle-cli beside the wasm build tree, or BRISLE_CLI).

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const build = path.resolve(process.argv[2] ?? path.join(root, "build/wasm-release"));
const keystrokes = Number(process.argv[3] ?? 500);
const cli =
  process.env.BRISLE_CLI ??
  [path.join(build, "../release/cli/brisle-cli"), path.join(build, "../debug/cli/brisle-cli")].find((p) =>
    fs.existsSync(p),
  );
if (!cli) throw new Error("typing_latency: no brisle-cli (build the release preset or set BRISLE_CLI)");
const { chromium } = createRequire(path.join(root, "web/package.json"))("playwright-core");
const { serve } = await import(path.join(build, "web-tests/e2e/static_server.mjs"));

// 2,000 paragraphs of 60 words: about 200 pages of one story.
const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisle-typing-"));
const words = "the quick brown fox jumps over lazy dogs while layout flows every story into columns through frames".split(" ");
const lines = [];
for (let p = 0; p < 2000; p++) {
  const line = [String(p)];
  for (let i = 0; i < 60; i++) line.push(words[(p * 13 + i * 7 + Math.floor(i / 20)) % words.length]);
  lines.push(line.join(" "));
}
fs.writeFileSync(path.join(work, "long.txt"), lines.join("\n"));
const file = path.join(work, "long.bdtp");
execFileSync(cli, ["convert", path.join(work, "long.txt"), "-o", file], { stdio: "ignore" });

const server = await serve(path.join(build, "web-editor"));
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: process.env.BRISLE_CHROMIUM ?? "/usr/bin/chromium", args });
let result;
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
  await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "long", null, {
    timeout: 120_000,
  });
  const pages = await page.evaluate(() => window.brisle.editor.state().pages.length);
  const target = Math.min(100, pages - 1);
  await page.evaluate((index) => window.brisle.editor.core.setActivePage(index), target);
  await page.click("[data-view=fitPage]");
  await page.waitForTimeout(500);
  // Into the page's text box, two lines down.
  const point = await page.evaluate(() => {
    const vp = JSON.parse(document.querySelector("[data-testid=canvas]").getAttribute("data-viewport"));
    const host = document.querySelector("[data-testid=canvas]").getBoundingClientRect();
    return { x: host.x + vp.originX + 200 * vp.zoom, y: host.y + vp.originY + 120 * vp.zoom };
  });
  await page.mouse.dblclick(point.x, point.y);
  await page.waitForFunction(() => window.brisle.editor.state().text?.editing === true);
  await page.keyboard.press("ArrowRight");
  await page.evaluate(() => {
    const input = document.querySelector("textarea[aria-label='Text editing']");
    window.__latencies = [];
    let start = null;
    input.addEventListener("keydown", () => (start = performance.now()), { capture: true });
    input.addEventListener("input", () => {
      const began = start;
      requestAnimationFrame(() => window.__latencies.push(performance.now() - began));
    });
  });
  const letters = "abcdefghij";
  for (let i = 0; i < keystrokes; i++) {
    await page.keyboard.type(letters[i % letters.length]);
    await page.waitForFunction((n) => window.__latencies.length >= n, i + 1);
  }
  const values = (await page.evaluate(() => window.__latencies)).sort((a, b) => a - b);
  const at = (q) => values[Math.min(values.length - 1, Math.floor(q * values.length))];
  result = { pages, page: target + 1, keystrokes: values.length, p50: at(0.5), p95: at(0.95), worst: values.at(-1) };
} finally {
  await browser.close();
  await server.close();
}
console.log(
  `keydown to painted caret, ${result.keystrokes} keystrokes on page ${result.page} of ${result.pages}: ` +
    `p50 ${result.p50.toFixed(1)} ms, p95 ${result.p95.toFixed(1)} ms, worst ${result.worst.toFixed(1)} ms`,
);
