// End to end: typing on the page in Debian's Chromium, as a person types.
// Draws a text box and types two paragraphs, selects a word by
// double-clicking and makes it bold with Ctrl+B, extends a selection with
// Shift+Arrow, deletes a word with Ctrl+Backspace, types Arabic and watches
// the caret move in visual order, composes Japanese through the input
// method (CDP Input.imeSetComposition, then Input.insertText) with the
// composition underline on the overlay, types until the box overflows,
// links a second box through the overflow port and sees the text continue
// there, undoes back to the empty box in a few coalesced steps, redoes
// them, saves, and reads the text back with brisle-cli layout --json.
//
//   node text.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR, BRISLE_CLI (needed), BRISLE_CHROMIUM
// (optional), BRISLE_E2E_PICTURES (optional: keeps the screenshots).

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
  console.error("usage: BRISLE_WEB_DIR=web node text.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = loadPlaywright(webDir);
const cli = process.env.BRISLE_CLI && fs.existsSync(process.env.BRISLE_CLI) ? process.env.BRISLE_CLI : null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisle-e2e-text-"));
const keep = process.env.BRISLE_E2E_PICTURES;

type Browser = Awaited<ReturnType<typeof chromium.launch>>;
type Page = Awaited<ReturnType<Browser["newPage"]>>;

interface Run {
  text: string;
  props: Record<string, unknown>;
}
interface Story {
  frameIds: string[];
  paragraphs: { runs: Run[] }[];
}
interface Publication {
  pages: { items: { id: string; type: string; storyId?: string; x: number; y: number; width: number; height: number }[] }[];
  stories: Record<string, Story>;
}
interface Position {
  para: number;
  offset: number;
}
interface TextState {
  editing: boolean;
  storyId?: string;
  frameId?: string;
  anchor?: Position;
  focus?: Position;
  composing?: boolean;
  overflow?: boolean;
}
interface Viewport {
  zoom: number;
  originX: number;
  originY: number;
}

function brisle(page: Page) {
  return {
    doc: async (): Promise<Publication> =>
      JSON.parse(
        await page.evaluate(() =>
          (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson(),
        ),
      ) as Publication,
    text: (): Promise<TextState> =>
      page.evaluate(
        () => (window as unknown as { brisle: { editor: { state(): { text: TextState } } } }).brisle.editor.state().text,
      ),
    undoLabel: (): Promise<string | null> =>
      page.evaluate(
        () => (window as unknown as { brisle: { editor: { state(): { undoLabel: string | null } } } }).brisle.editor.state().undoLabel,
      ),
  };
}

function storyText(story: Story): string {
  return story.paragraphs.map((p) => p.runs.map((r) => r.text).join("")).join("\n");
}

async function settle(page: Page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function onScreen(page: Page, x: number, y: number): Promise<{ x: number; y: number }> {
  const vp = JSON.parse((await page.getAttribute("[data-testid=canvas]", "data-viewport")) ?? "null") as Viewport;
  const host = (await page.locator("[data-testid=canvas]").boundingBox())!;
  return { x: host.x + vp.originX + x * vp.zoom, y: host.y + vp.originY + y * vp.zoom };
}

// Where the hidden text input sits: at the caret, in client pixels.
async function caret(page: Page): Promise<{ x: number; y: number; height: number }> {
  const box = (await page.locator("textarea[aria-label='Text editing']").boundingBox())!;
  return { x: box.x, y: box.y, height: box.height };
}

async function drawTextBox(page: Page, from: [number, number], to: [number, number]) {
  await page.click("[data-tool=text]");
  const a = await onScreen(page, ...from);
  const b = await onScreen(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  for (let i = 1; i <= 6; i++) await page.mouse.move(a.x + ((b.x - a.x) * i) / 6, a.y + ((b.y - a.y) * i) / 6);
  await page.mouse.up();
  await settle(page);
}

async function shoot(page: Page, name: string) {
  if (!keep) return;
  fs.mkdirSync(keep, { recursive: true });
  await page.locator("[data-testid=canvas]").screenshot({ path: path.join(keep, `${name}.png`) });
}

// Dark pixels of the overlay in a band of client pixels (the caret and the
// composition underline are drawn in #111).
async function darkOverlayPixels(page: Page, band: { x: number; y: number; width: number; height: number }) {
  const host = (await page.locator("[data-testid=canvas]").boundingBox())!;
  return page.$eval(
    "[data-testid=overlay-layer]",
    (element, area) => {
      const canvas = element as HTMLCanvasElement;
      const ratio = canvas.width / canvas.clientWidth;
      const data = canvas
        .getContext("2d")!
        .getImageData(Math.round(area.x * ratio), Math.round(area.y * ratio), Math.max(1, Math.round(area.width * ratio)), Math.max(1, Math.round(area.height * ratio))).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i]! < 60 && data[i + 1]! < 60 && data[i + 2]! < 60 && data[i + 3]! > 150) count++;
      return count;
    },
    { x: band.x - host.x, y: band.y - host.y, width: band.width, height: band.height },
  );
}

const server = await serve(bundle);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
const failures: string[] = [];

try {
  if (!cli) throw new Error("text e2e: brisle-cli is needed to make and read back the publication");
  const file = path.join(work, "letter.bdtp");
  execFileSync(cli, ["new", "--pages", "2", file]);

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
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  await chooser.setFiles(file);
  await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "letter");
  await page.waitForFunction(() => document.querySelector("[data-testid=canvas]")?.getAttribute("data-page-paints") !== null);
  await page.click("[data-view=fitPage]");
  await settle(page);
  const b = brisle(page);

  // A text box, and two paragraphs typed into it.
  await drawTextBox(page, [72, 72], [300, 180]);
  let text = await b.text();
  assert.ok(text.editing, "drawing a text box starts editing it");
  const frameId = text.frameId!;
  const storyId = text.storyId!;
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Text editing");
  await page.keyboard.type("Typing on the page feels right");
  await page.keyboard.press("Enter");
  await page.keyboard.type("A second paragraph follows");
  let story = (await b.doc()).stories[storyId]!;
  assert.equal(storyText(story), "Typing on the page feels right\nA second paragraph follows");
  assert.equal(await b.undoLabel(), "Typing");
  await settle(page);
  await shoot(page, "text-typed");

  // A word selected by double-clicking on it, made bold with Ctrl+B. The
  // caret inside "page" says where the word is.
  await page.keyboard.press("Control+Home");
  for (let i = 0; i < 15; i++) await page.keyboard.press("ArrowRight");
  const inPage = await caret(page);
  await page.mouse.dblclick(inPage.x + 2, inPage.y + inPage.height / 2);
  text = await b.text();
  assert.deepEqual([text.anchor, text.focus], [{ para: 0, offset: 14 }, { para: 0, offset: 18 }], "the double-click selects the word");
  await page.keyboard.press("Control+b");
  story = (await b.doc()).stories[storyId]!;
  const bold = story.paragraphs[0]!.runs.find((run) => run.props.fontWeight === 700);
  assert.equal(bold?.text, "page", "Ctrl+B makes the selected word bold");

  // Shift+Arrow extends from the caret; Ctrl+Backspace deletes a word.
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("End");
  for (let i = 0; i < 7; i++) await page.keyboard.press("Shift+ArrowLeft");
  text = await b.text();
  assert.deepEqual([text.anchor, text.focus], [{ para: 1, offset: 26 }, { para: 1, offset: 19 }]);
  await page.keyboard.press("End");
  await page.keyboard.press("Control+Backspace");
  story = (await b.doc()).stories[storyId]!;
  assert.equal(storyText(story).split("\n")[1], "A second paragraph ");

  // Arabic in a paragraph of its own: the paragraph reads right to left,
  // so Right moves the caret back in the text and to the right on screen.
  await page.keyboard.press("Enter");
  await page.keyboard.type("مرحبا بالعالم");
  await settle(page);
  const end = await caret(page);
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await settle(page);
  const moved = await caret(page);
  text = await b.text();
  assert.deepEqual(text.focus, { para: 2, offset: 10 }, "Right goes backward in right-to-left text");
  assert.ok(moved.x > end.x + 4, `the caret moved right on screen (${end.x} → ${moved.x})`);
  await shoot(page, "text-arabic");

  // Japanese through the input method: shown while composing, underlined,
  // and committed as one edit.
  await page.keyboard.press("End");
  await page.keyboard.press("Enter");
  const cdp = await context.newCDPSession(page);
  const before = await caret(page);
  await cdp.send("Input.imeSetComposition", { text: "にほん", selectionStart: 3, selectionEnd: 3 });
  await settle(page);
  text = await b.text();
  assert.ok(text.composing, "the composition is running");
  assert.equal(storyText((await b.doc()).stories[storyId]!).split("\n")[3], "にほん", "the composed text is shown");
  const composingCaret = await caret(page);
  const underline = await darkOverlayPixels(page, {
    x: before.x + 2,
    y: before.y + before.height - 3,
    width: Math.max(4, composingCaret.x - before.x - 4),
    height: 5,
  });
  assert.ok(underline > 3, `the composition is underlined (${underline} dark pixels)`);
  await shoot(page, "text-composing");
  await cdp.send("Input.insertText", { text: "日本" });
  await settle(page);
  story = (await b.doc()).stories[storyId]!;
  assert.equal(storyText(story).split("\n")[3], "日本");
  assert.equal((await b.text()).composing, false);

  // Typing until the box overflows.
  const filler = " The quick brown fox jumps over the lazy dog.";
  for (let i = 0; i < 12 && !(await b.text()).overflow; i++) await page.keyboard.type(filler);
  assert.ok((await b.text()).overflow, "the text box overflows");
  await settle(page);
  await shoot(page, "text-overflowing");

  // A second box, linked through the first one's overflow port.
  await page.keyboard.press("Escape");
  await drawTextBox(page, [72, 300], [300, 700]);
  const second = (await b.text()).frameId!;
  await page.keyboard.press("Escape");
  await page.mouse.click((await onScreen(page, 150, 100)).x, (await onScreen(page, 150, 100)).y);
  const corner = await onScreen(page, 300, 180);
  await page.mouse.click(corner.x - 3, corner.y);
  const inside = await onScreen(page, 150, 400);
  await page.mouse.click(inside.x, inside.y);
  await settle(page);
  let doc = await b.doc();
  assert.deepEqual(doc.stories[storyId]!.frameIds, [frameId, second], "the second box joins the chain");
  assert.equal(await b.undoLabel(), "Link text boxes");
  await shoot(page, "text-linked");

  // Undo back to the empty box, in a few coalesced steps, and redo.
  let undos = 0;
  for (; undos < 40; undos++) {
    doc = await b.doc();
    const current = doc.stories[storyId];
    if (current && storyText(current) === "" && current.frameIds.length === 1) break;
    await page.keyboard.press("Control+z");
  }
  assert.ok(undos <= 15, `undone in ${undos} steps`);
  assert.ok(doc.pages[0]!.items.some((item) => item.id === frameId), "the empty box is still there");
  console.log(`[e2e-text] back to the empty box in ${undos} undo steps`);
  for (let i = 0; i < undos; i++) await page.click("[data-command='edit.redo']");
  doc = await b.doc();
  assert.deepEqual(doc.stories[storyId]!.frameIds, [frameId, second]);

  // Saved and read back: the text is laid out through both boxes.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("[data-command='file.save']")]);
  const saved = path.join(work, "typed.bdtp");
  await download.saveAs(saved);
  const layout = JSON.parse(execFileSync(cli, ["layout", saved, "--json"], { encoding: "utf8" })) as {
    frames: Record<string, { frameId: string; lines: unknown[] }>;
    stories: Record<string, { overflow: boolean }>;
  };
  const frames = Object.values(layout.frames);
  assert.ok((frames.find((f) => f.frameId === frameId)?.lines.length ?? 0) > 0, "the first box has lines");
  assert.ok((frames.find((f) => f.frameId === second)?.lines.length ?? 0) > 0, "the text continues in the second box");
  assert.equal(layout.stories[storyId]!.overflow, false);
  execFileSync(cli, ["export", saved, "-o", path.join(work, "typed.pdf")]);
  const pdfText = execFileSync("pdftotext", [path.join(work, "typed.pdf"), "-"], { encoding: "utf8" });
  assert.match(pdfText, /Typing on the page feels right/);
  console.log("[e2e-text] typed, formatted, composed, linked, saved and read back");
} catch (error) {
  failures.push(error instanceof Error ? (error.stack ?? error.message) : String(error));
} finally {
  await browser.close();
  await server.close();
}

if (failures.length > 0) {
  console.error(failures.join("\n"));
  process.exit(1);
}
