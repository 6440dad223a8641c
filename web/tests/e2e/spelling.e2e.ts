// End to end: spelling in Debian's Chromium. A text box is drawn and "teh
// quick fox" typed into it; once the English dictionary has arrived "teh"
// is underlined in red on the overlay (and nowhere on the page layer); a
// right-click on it offers "the", which replaces it as one undo step; Check
// Spelling (F7) finds the word again after undoing; Add to Dictionary
// accepts a name.
//
//   node spelling.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR, BRISLE_CHROMIUM (optional),
// BRISLE_E2E_PICTURES (optional: keeps the screenshots).

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { chromiumArgs, findChromium, loadPlaywright } from "./browser.js";
import { serve } from "./static_server.js";

const bundle = process.argv[2];
const webDir = process.env.BRISLE_WEB_DIR;
if (!bundle || !webDir) {
  console.error("usage: BRISLE_WEB_DIR=web node spelling.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = loadPlaywright(webDir);
const keep = process.env.BRISLE_E2E_PICTURES;

type Browser = Awaited<ReturnType<typeof chromium.launch>>;
type Page = Awaited<ReturnType<Browser["newPage"]>>;

interface Viewport {
  zoom: number;
  originX: number;
  originY: number;
}
interface EditorState {
  text: { storyId?: string; anchor?: { offset: number }; focus?: { offset: number } };
  spelling?: { needed: string[]; loaded: string[] };
  undoLabel: string | null;
}

async function settle(page: Page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function onScreen(page: Page, x: number, y: number) {
  const vp = JSON.parse((await page.getAttribute("[data-testid=canvas]", "data-viewport")) ?? "null") as Viewport;
  const host = (await page.locator("[data-testid=canvas]").boundingBox())!;
  return { x: host.x + vp.originX + x * vp.zoom, y: host.y + vp.originY + y * vp.zoom };
}

function state(page: Page): Promise<EditorState> {
  return page.evaluate(() => (window as unknown as { brisle: { editor: { state(): EditorState } } }).brisle.editor.state());
}

async function storyText(page: Page, storyId: string): Promise<string> {
  const doc = JSON.parse(
    await page.evaluate(() => (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson()),
  ) as { stories: Record<string, { paragraphs: { runs: { text: string }[] }[] }> };
  return doc.stories[storyId]!.paragraphs.map((p) => p.runs.map((r) => r.text).join("")).join("\n");
}

// Red pixels (the wavy line) of a layer in a band of client pixels.
async function redPixels(page: Page, layer: string, band: { x: number; y: number; width: number; height: number }) {
  const host = (await page.locator("[data-testid=canvas]").boundingBox())!;
  return page.$eval(
    `[data-testid=${layer}]`,
    (element, area) => {
      const canvas = element as HTMLCanvasElement;
      const ratio = canvas.width / canvas.clientWidth;
      const data = canvas
        .getContext("2d")!
        .getImageData(Math.round(area.x * ratio), Math.round(area.y * ratio), Math.round(area.width * ratio), Math.round(area.height * ratio)).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i]! > 180 && data[i + 1]! < 90 && data[i + 2]! < 90 && data[i + 3]! > 100) count++;
      return count;
    },
    { x: band.x - host.x, y: band.y - host.y, width: band.width, height: band.height },
  );
}

async function caret(page: Page) {
  return (await page.locator("textarea[aria-label='Text editing']").boundingBox())!;
}

const server = await serve(bundle);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
const failures: string[] = [];
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
  await page.goto(server.url);
  await page.waitForSelector("[data-testid=canvas]", { timeout: 60_000 });
  await page.waitForFunction(() => document.querySelector("[data-testid=canvas]")?.getAttribute("data-page-paints") !== null);
  await settle(page);

  await page.click("[data-tool=text]");
  const a = await onScreen(page, 72, 72);
  const b = await onScreen(page, 360, 160);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2);
  await page.mouse.move(b.x, b.y);
  await page.mouse.up();
  await settle(page);
  await page.keyboard.type("teh quick fox");
  const storyId = (await state(page)).text.storyId!;
  await page.waitForFunction(
    () => (window as unknown as { brisle: { editor: { state(): EditorState } } }).brisle.editor.state().spelling?.loaded.includes("en_US"),
    undefined,
    { timeout: 20_000 },
  );
  await settle(page);

  // The wave runs under "teh", on the overlay only.
  await page.keyboard.press("Home");
  await page.keyboard.press("ArrowRight");
  const inWord = await caret(page);
  const band = { x: inWord.x - 12, y: inWord.y + inWord.height * 0.6, width: 40, height: inWord.height };
  await settle(page);
  if (keep) {
    fs.mkdirSync(keep, { recursive: true });
    await page.locator("[data-testid=canvas]").screenshot({ path: path.join(keep, "spelling-marked.png") });
  }
  assert.ok((await redPixels(page, "overlay-layer", band)) > 8, "a red wave under the misspelled word");
  assert.equal(await redPixels(page, "page-layer", band), 0, "the wave is not on the page layer");

  // The context menu offers "the" and replaces the word with it.
  await page.mouse.click(inWord.x + 2, inWord.y + inWord.height / 2, { button: "right" });
  const menu = page.locator("[role=menu].spelling-menu");
  await menu.waitFor({ timeout: 5_000 });
  assert.equal(await menu.locator("[role=menuitem]").first().textContent(), "the");
  await menu.locator("[role=menuitem]").first().click();
  assert.equal(await storyText(page, storyId), "the quick fox");
  assert.equal(await menu.count(), 0, "the menu closes");
  await page.keyboard.press("Control+z");
  assert.equal(await storyText(page, storyId), "teh quick fox", "the correction is one undo step");

  // Check Spelling selects the next misspelled word from the caret.
  await page.keyboard.press("End");
  await page.keyboard.press("F7");
  const selected = (await state(page)).text;
  assert.deepEqual([selected.anchor?.offset, selected.focus?.offset], [0, 3], "F7 selects teh");

  // A word added to the dictionary is no longer marked.
  await page.mouse.click(inWord.x + 2, inWord.y + inWord.height / 2, { button: "right" });
  await menu.waitFor({ timeout: 5_000 });
  await menu.locator("[role=menuitem]", { hasText: "Add to Dictionary" }).click();
  await settle(page);
  assert.equal(await redPixels(page, "overlay-layer", band), 0, "an added word is accepted");
} catch (error) {
  failures.push(String(error instanceof Error ? (error.stack ?? error.message) : error));
} finally {
  await browser.close();
  await server.close();
}
if (failures.length) {
  for (const failure of failures) console.error(`[spelling e2e] ${failure}`);
  process.exit(1);
}
console.log("[spelling e2e] passed");
