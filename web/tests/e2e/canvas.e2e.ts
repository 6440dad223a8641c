// End to end: the interactive canvas in Debian's Chromium, used as a person
// uses it. Opens a publication, zooms with Ctrl+wheel about the pointer,
// fits the page and the spread, drags a ruler guide out, draws a text box
// and a rectangle with the tools, moves the text box until it snaps to the
// guide and to the rectangle's edge (the snap line is checked in the
// overlay's pixels and kept as a screenshot), resizes with Shift, rotates
// with Shift, Alt-drags a copy, marquee-selects two items, nudges them with
// the arrow keys, undoes every step and redoes them, saves, and reads the
// saved file back with brisle-cli. Then the same page at a device pixel
// ratio of 2 must paint at twice the pixels.
//
//   node canvas.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR, BRISLE_CLI (needed for the read-back),
// BRISLE_CHROMIUM (optional), BRISLE_E2E_PICTURES (optional: keeps the
// screenshots).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromiumArgs, findChromium, loadPlaywright } from "./browser.js";
import { serve } from "./static_server.js";

const bundle = process.argv[2];
const webDir = process.env.BRISLE_WEB_DIR;
if (!bundle || !webDir) {
  console.error("usage: BRISLE_WEB_DIR=web node canvas.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = loadPlaywright(webDir);
const cli = process.env.BRISLE_CLI && fs.existsSync(process.env.BRISLE_CLI) ? process.env.BRISLE_CLI : null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisle-e2e-canvas-"));
const keep = process.env.BRISLE_E2E_PICTURES;

type Browser = Awaited<ReturnType<typeof chromium.launch>>;
type Page = Awaited<ReturnType<Browser["newPage"]>>;

interface Item {
  id: string;
  type: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
}
interface Viewport {
  zoom: number;
  originX: number;
  originY: number;
  width: number;
  height: number;
  pageLayerPaints: number;
}

async function viewport(page: Page): Promise<Viewport> {
  return JSON.parse((await page.getAttribute("[data-testid=canvas]", "data-viewport")) ?? "null") as Viewport;
}

// Client coordinates of a point of the active page.
async function onScreen(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const vp = await viewport(page);
  const host = (await page.locator("[data-testid=canvas]").boundingBox())!;
  return { x: host.x + vp.originX + x * vp.zoom, y: host.y + vp.originY + y * vp.zoom };
}

async function documentOf(page: Page): Promise<{ pages: { items: Item[]; guides: { axis: string; position: number }[] }[] }> {
  return JSON.parse(
    await page.evaluate(() =>
      (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson(),
    ),
  );
}

async function items(page: Page): Promise<Item[]> {
  return (await documentOf(page)).pages[0]!.items;
}

async function selection(page: Page): Promise<string[]> {
  return page.evaluate(
    () => (window as unknown as { brisle: { editor: { state(): { selection: { itemIds: string[] } } } } }).brisle.editor.state().selection.itemIds,
  );
}

async function settle(page: Page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// A drag in steps, as a hand moves a mouse; `before` runs before the
// button is released.
async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, before?: () => Promise<void>) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let i = 1; i <= 8; i++) await page.mouse.move(from.x + ((to.x - from.x) * i) / 8, from.y + ((to.y - from.y) * i) / 8);
  await settle(page);
  if (before) await before();
  await page.mouse.up();
  await settle(page);
}

async function withKey(page: Page, key: string, action: () => Promise<void>) {
  await page.keyboard.down(key);
  await action();
  await page.keyboard.up(key);
}

async function shoot(page: Page, name: string) {
  if (!keep) return;
  fs.mkdirSync(keep, { recursive: true });
  await page.locator("[data-testid=canvas]").screenshot({ path: path.join(keep, `${name}.png`) });
}

// Pixels of the overlay near the smart-guide colour.
async function snapLinePixels(page: Page): Promise<number> {
  return page.$eval("[data-testid=overlay-layer]", (element) => {
    const canvas = element as HTMLCanvasElement;
    const data = canvas.getContext("2d")!.getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    for (let i = 0; i < data.length; i += 4)
      if (Math.abs(data[i]! - 0xe8) < 12 && Math.abs(data[i + 1]! - 0x17) < 24 && Math.abs(data[i + 2]! - 0x8a) < 24 && data[i + 3]! > 200)
        count++;
    return count;
  });
}

async function undoLabel(page: Page): Promise<string | null> {
  return page.evaluate(
    () => (window as unknown as { brisle: { editor: { state(): { undoLabel: string | null } } } }).brisle.editor.state().undoLabel,
  );
}

function near(actual: number, expected: number, tolerance: number, what: string) {
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);
}

async function openPublication(page: Page, file: string, name: string) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  await chooser.setFiles(file);
  await page.waitForFunction((expected) => document.querySelector("[data-testid=doc-name]")?.textContent === expected, name);
  await page.waitForFunction(() => document.querySelector("[data-testid=canvas]")?.getAttribute("data-page-paints") !== null);
  await settle(page);
}

const server = await serve(bundle);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
const failures: string[] = [];

try {
  if (!cli) throw new Error("canvas e2e: brisle-cli is needed to make and read back the publication");
  const file = path.join(work, "poster.bdtp");
  execFileSync(cli, ["new", "--size", "iso-a5", "--pages", "3", "--facing", file]);

  const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 900 } });
  await context.addInitScript(() => {
    (window as unknown as { __BRISLE_NO_FS_ACCESS__: boolean }).__BRISLE_NO_FS_ACCESS__ = true;
  });
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
  await page.goto(server.url);
  await page.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
  await openPublication(page, file, "poster");

  // Fit page: the first page alone, right of the spine.
  await page.click("[data-view=fitPage]");
  await settle(page);
  let vp = await viewport(page);
  const pageWidth = 419.528;
  const pageHeight = 595.276;
  near(vp.zoom, Math.min((vp.width - 20 - 48) / pageWidth, (vp.height - 20 - 48) / pageHeight), 1e-6, "fit page");
  // The spread of pages 2 and 3 fits twice the width.
  await page.click("[data-testid=page-next]");
  await page.click("[data-view=fitPage]");
  await settle(page);
  vp = await viewport(page);
  near(vp.zoom, Math.min((vp.width - 20 - 48) / (2 * pageWidth), (vp.height - 20 - 48) / pageHeight), 1e-6, "fit spread");
  await shoot(page, "canvas-spread");
  await page.click("[data-view=spread]");
  await page.click("[data-testid=page-prev]");
  await page.click("[data-view=fitPage]");
  await settle(page);

  // Ctrl+wheel zooms about the pointer: the page point under it stays.
  // Wheel events carry whole client pixels.
  const near150 = await onScreen(page, 150, 200);
  const pointer = { x: Math.round(near150.x), y: Math.round(near150.y) };
  vp = await viewport(page);
  const expected = { x: (pointer.x - (await page.locator("[data-testid=canvas]").boundingBox())!.x - vp.originX) / vp.zoom, y: 0 };
  expected.y = (pointer.y - (await page.locator("[data-testid=canvas]").boundingBox())!.y - vp.originY) / vp.zoom;
  await page.mouse.move(pointer.x, pointer.y);
  const zoomBefore = (await viewport(page)).zoom;
  await withKey(page, "Control", () => page.mouse.wheel(0, -240));
  await page.waitForFunction((z) => {
    const v = JSON.parse(document.querySelector("[data-testid=canvas]")!.getAttribute("data-viewport")!) as { zoom: number };
    return v.zoom > z * 1.2;
  }, zoomBefore);
  vp = await viewport(page);
  const host = (await page.locator("[data-testid=canvas]").boundingBox())!;
  near((pointer.x - host.x - vp.originX) / vp.zoom, expected.x, 0.01, "page x under the pointer");
  near((pointer.y - host.y - vp.originY) / vp.zoom, expected.y, 0.01, "page y under the pointer");
  await page.click("[data-view=fitPage]");
  await settle(page);
  vp = await viewport(page);

  // A guide dragged out of the top ruler to y = 60 pt.
  const rulerStart = await onScreen(page, 200, 0);
  const guideAt = await onScreen(page, 200, 60);
  await drag(page, { x: rulerStart.x, y: host.y + 10 }, guideAt);
  const guides = (await documentOf(page)).pages[0]!.guides;
  assert.equal(guides.length, 1);
  assert.equal(guides[0]!.axis, "y");
  near(guides[0]!.position, 60, 1 / vp.zoom, "guide position");
  const guideY = guides[0]!.position;
  const steps: { label: string; items: Item[] }[] = [];
  const record = async () => steps.push({ label: (await undoLabel(page)) ?? "", items: await items(page) });
  await record();

  // A text box drawn with the tool, and a rectangle beside it.
  await page.click("[data-tool=text]");
  await drag(page, await onScreen(page, 40, 120), await onScreen(page, 200, 200));
  await record();
  await page.click("[data-tool=rect]");
  await drag(page, await onScreen(page, 250, 300), await onScreen(page, 330, 380));
  await record();
  let all = await items(page);
  assert.deepEqual(all.map((item) => item.type), ["text", "shape"]);
  const [textBox, rect] = all as [Item, Item];

  // The text box moved to 3 px below the guide and 3 px right of the
  // rectangle's left edge: it snaps to both, and the snap line shows.
  const grab = await onScreen(page, textBox.x + 20, textBox.y + 20);
  const dx = rect.x - textBox.x + 3 / vp.zoom;
  const dy = guideY - textBox.y + 3 / vp.zoom;
  const target = { x: grab.x + dx * vp.zoom, y: grab.y + dy * vp.zoom };
  let pink = 0;
  const paintsBefore = (await viewport(page)).pageLayerPaints;
  await drag(page, grab, target, async () => {
    pink = await snapLinePixels(page);
    await shoot(page, "canvas-snap-line");
  });
  assert.ok(pink > 20, `snap line pixels: ${pink}`);
  assert.ok((await viewport(page)).pageLayerPaints > paintsBefore, "the moved item is painted on the page layer");
  all = await items(page);
  near(all[0]!.x, rect.x, 1e-9, "snapped to the rectangle's left edge");
  near(all[0]!.y, guideY, 1e-9, "snapped to the guide");
  await record();

  // Resize the rectangle about its top-left corner with Shift.
  await page.mouse.click((await onScreen(page, rect.x + 40, rect.y + 40)).x, (await onScreen(page, rect.x + 40, rect.y + 40)).y);
  const corner = await onScreen(page, rect.x + rect.width, rect.y + rect.height);
  await withKey(page, "Shift", () => drag(page, corner, { x: corner.x + 60, y: corner.y + 20 }));
  let shape = (await items(page))[1]!;
  near(shape.x, rect.x, 1e-9, "resize keeps the left edge");
  near(shape.y, rect.y, 1e-9, "resize keeps the top edge");
  near(shape.width / shape.height, rect.width / rect.height, 1e-9, "resize keeps proportions");
  assert.ok(shape.width > rect.width + 30);
  await record();

  // Rotate with Shift: whole multiples of 15°.
  const top = await onScreen(page, shape.x + shape.width / 2, shape.y);
  const handle = { x: top.x, y: top.y - 22 };
  await withKey(page, "Shift", () => drag(page, handle, { x: handle.x + 90, y: handle.y + 30 }));
  shape = (await items(page))[1]!;
  assert.ok(shape.rotation > 0 && Math.abs(shape.rotation / 15 - Math.round(shape.rotation / 15)) < 1e-9, `rotation ${shape.rotation}`);
  await record();

  // Alt-drag a copy of the rectangle.
  const middle = await onScreen(page, shape.x + shape.width / 2, shape.y + shape.height / 2);
  await withKey(page, "Alt", () => drag(page, middle, { x: middle.x, y: middle.y + 200 * vp.zoom }));
  all = await items(page);
  assert.equal(all.length, 3);
  near(all[2]!.y - all[1]!.y, 200, 0.75 / vp.zoom + 6 / vp.zoom, "copy offset");
  near(all[1]!.x, shape.x, 1e-9, "the original stays");
  await record();

  // A marquee over the text box and the top of the original rectangle.
  const [box, original] = [all[0]!, all[1]!];
  await drag(page, await onScreen(page, 5, guideY - 30), await onScreen(page, original.x + 20, original.y + 20));
  assert.deepEqual((await selection(page)).sort(), [box.id, original.id].sort());

  // Three nudges right, one coarse down: one undo step.
  for (const key of ["ArrowRight", "ArrowRight", "ArrowRight"]) await page.keyboard.press(key);
  await page.keyboard.press("Shift+ArrowDown");
  all = await items(page);
  near(all[0]!.x, box.x + 3, 1e-9, "nudged x");
  near(all[0]!.y, box.y + 10, 1e-9, "nudged y");
  near(all[2]!.x, steps[steps.length - 1]!.items[2]!.x, 1e-9, "not selected, not nudged");
  await record();

  // Undo every step back to the guide alone, checking each state, then
  // redo them all.
  for (let i = steps.length - 1; i > 0; i--) {
    assert.equal(await undoLabel(page), steps[i]!.label);
    await page.click("[data-command='edit.undo']");
    assert.deepEqual(await items(page), steps[i - 1]!.items, `after undoing ${steps[i]!.label}`);
  }
  for (let i = 1; i < steps.length; i++) await page.click("[data-command='edit.redo']");
  const final = await items(page);
  assert.deepEqual(final, steps[steps.length - 1]!.items);
  await settle(page);
  await shoot(page, "canvas-final");

  // Saved and read back.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("[data-command='file.save']")]);
  const saved = path.join(work, "saved.bdtp");
  await download.saveAs(saved);
  const info = execFileSync(cli, ["info", saved], { encoding: "utf8" });
  assert.match(info, /Items on pages: 3/);
  assert.match(info, /Warnings: 0/);
  const layout = JSON.parse(execFileSync(cli, ["layout", saved, "--json"], { encoding: "utf8" })) as {
    frames: Record<string, { frameId: string; pageId: string | null }>;
  };
  assert.ok(Object.values(layout.frames).some((frame) => frame.frameId === final[0]!.id), "the text box is laid out");
  const stored = JSON.parse(
    execFileSync("python3", ["-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read('document.json').decode())", saved], {
      encoding: "utf8",
    }),
  ) as { pages: { items: Item[] }[] };
  const read = stored.pages[0]!.items;
  assert.equal(read.length, final.length);
  for (let i = 0; i < final.length; i++)
    for (const key of ["x", "y", "width", "height", "rotation"] as const)
      near(read[i]![key], final[i]![key], 0.01, `${final[i]!.type} ${key} read back`);
  console.log(`[e2e-canvas] ${final.length} items saved and read back by brisle-cli within 0.01 pt`);

  // At a device pixel ratio of 2 both layers have twice the pixels.
  const sharp = await browser.newContext({ deviceScaleFactor: 2, viewport: { width: 1000, height: 800 } });
  await sharp.addInitScript(() => {
    (window as unknown as { __BRISLE_NO_FS_ACCESS__: boolean }).__BRISLE_NO_FS_ACCESS__ = true;
  });
  const retina = await sharp.newPage();
  await retina.goto(server.url);
  await retina.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
  await openPublication(retina, saved, "saved");
  const sizes = await retina.$eval("[data-testid=canvas]", (element) => {
    const [layer, overlay] = [...element.querySelectorAll("canvas")] as HTMLCanvasElement[];
    return { host: element.clientWidth, layer: layer!.width, overlay: overlay!.width, css: layer!.getBoundingClientRect().width };
  });
  assert.equal(sizes.layer, sizes.host * 2);
  assert.equal(sizes.overlay, sizes.host * 2);
  assert.equal(sizes.css, sizes.host);
  await shoot(retina, "canvas-dpr2");
  await sharp.close();

  assert.deepEqual(failures, []);
  console.log("[e2e-canvas] all checks passed");
} catch (error) {
  for (const failure of failures) console.error(`[e2e-canvas] ${failure}`);
  throw error;
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
