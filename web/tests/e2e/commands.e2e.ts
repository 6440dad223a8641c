// End to end: the command catalogue, the menu bar, the keyboard and the
// clipboard of the built web editor in Debian's Chromium, used the way a
// person uses them: every menu is opened and its items' enablement follows
// the selection; undo, redo, duplicate, delete and the zoom shortcuts run
// from the keyboard; two items copied in one editor page are pasted into a
// second one with their text and picture; HTML copied from another page
// (a heading, bold words, a list) is pasted as formatted paragraphs; and
// text copied in the editor pastes as plain text into a text area.
//
//   node commands.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR (for playwright-core), BRISLE_CHROMIUM
// (optional), BRISLE_E2E_PICTURES (optional: a folder for the screenshots).

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { chromiumArgs, findChromium, loadPlaywright } from "./browser.js";
import { serve } from "./static_server.js";

const bundle = process.argv[2];
const webDir = process.env.BRISLE_WEB_DIR;
if (!bundle || !webDir) {
  console.error("usage: BRISLE_WEB_DIR=web node commands.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = loadPlaywright(webDir);
const corpus = process.env.BRISLE_CORPUS_DIR ?? path.resolve(webDir, "..", "..", "shared", "corpus");
const pictures = process.env.BRISLE_E2E_PICTURES ?? null;

type Browser = Awaited<ReturnType<typeof chromium.launch>>;
type Context = Awaited<ReturnType<Browser["newContext"]>>;
type Page = Awaited<ReturnType<Context["newPage"]>>;

interface ItemRecord {
  id: string;
  type: string;
  x: number;
  y: number;
  storyId?: string;
  assetId?: string | null;
}
interface DocRecord {
  pages: { items: ItemRecord[] }[];
  stories: Record<string, { paragraphs: { styleId: string | null; runs: { text: string; props: Record<string, unknown> }[] }[] }>;
  assets: Record<string, { byteLength?: number }>;
}
interface StateRecord {
  version: number;
  selection: { itemIds: string[]; text: unknown };
  view: { zoom: number };
  canUndo: boolean;
}

const MENUS = ["File", "Edit", "View", "Insert", "Format", "Arrange", "Page", "Tools", "Help"];

function editorState(page: Page): Promise<StateRecord> {
  return page.evaluate(() => (window as unknown as { brisle: { editor: { state(): unknown } } }).brisle.editor.state()) as Promise<StateRecord>;
}

function documentOf(page: Page): Promise<DocRecord> {
  return page.evaluate(() =>
    JSON.parse((window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson()),
  ) as Promise<DocRecord>;
}

function storyText(doc: DocRecord, storyId: string): string {
  return (doc.stories[storyId]?.paragraphs ?? []).map((p) => p.runs.map((r) => r.text).join("")).join("\n");
}

async function items(page: Page): Promise<ItemRecord[]> {
  return (await documentOf(page)).pages[0]?.items ?? [];
}

async function openEditor(context: Context): Promise<Page> {
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
  await page.waitForSelector("[data-testid=menu-bar]");
  return page;
}

async function openMenu(page: Page, label: string) {
  await page.click(`.menu-bar .menu-title:text-is("${label}")`);
  await page.waitForSelector(".menu.open .menu-items");
}

// Whether each command of the open menu is enabled, by id.
async function menuEnablement(page: Page): Promise<Record<string, boolean>> {
  return page.evaluate(() => {
    const out: Record<string, boolean> = {};
    for (const button of document.querySelectorAll<HTMLButtonElement>(".menu.open [data-command]")) {
      out[button.dataset.command!] = !button.disabled;
    }
    return out;
  });
}

async function enablementIn(page: Page, menu: string): Promise<Record<string, boolean>> {
  await openMenu(page, menu);
  const enabled = await menuEnablement(page);
  await page.keyboard.press("Escape");
  await page.waitForSelector(".menu.open", { state: "detached" });
  return enabled;
}

// Clicks a menu item, through its submenu when one is named.
async function choose(page: Page, menu: string, id: string, submenu?: string) {
  await openMenu(page, menu);
  if (submenu) await page.hover(`.menu.open .menu-submenu > .menu-item:has-text("${submenu}")`);
  await page.click(`.menu.open [data-command="${id}"]`);
}

async function waitForChange(page: Page, version: number) {
  await page.waitForFunction(
    (before) => (window as unknown as { brisle: { editor: { state(): { version: number } } } }).brisle.editor.state().version > before,
    version,
  );
}

async function screenshot(page: Page, name: string) {
  if (pictures) {
    fs.mkdirSync(pictures, { recursive: true });
    await page.screenshot({ path: path.join(pictures, name) });
  }
}

async function everyMenuOpensAndFollowsTheSelection(page: Page) {
  const labels = await page.$$eval(".menu-bar .menu-title", (titles) => titles.map((t) => t.textContent));
  assert.deepEqual(labels, MENUS);
  for (const label of MENUS) {
    const enabled = await enablementIn(page, label);
    assert.ok(Object.keys(enabled).length > 0, `${label} lists commands`);
  }
  let edit = await enablementIn(page, "Edit");
  assert.equal(edit["edit.delete"], false, "nothing selected: Delete is disabled");
  assert.equal(edit["edit.undo"], false);

  // A shape from Insert ▸ Shapes is selected: Delete and the shape format
  // commands are enabled, Group is not.
  await choose(page, "Insert", "insert.shape.star5", "Shapes");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.itemIds.length === 1);
  edit = await enablementIn(page, "Edit");
  assert.equal(edit["edit.delete"], true);
  assert.equal(edit["edit.undo"], true);
  assert.equal(edit["edit.copy"], true);
  const arrange = await enablementIn(page, "Arrange");
  assert.equal(arrange["arrange.group"], false);
  assert.equal(arrange["arrange.order.front"], true);
  const format = await enablementIn(page, "Format");
  assert.equal(format["shape.arrowEnd"], true);
  assert.equal(format["picture.fit.fill"], false);

  await choose(page, "Insert", "insert.shape.ellipse", "Shapes");
  await choose(page, "Edit", "edit.selectAll");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.itemIds.length === 2);
  assert.equal((await enablementIn(page, "Arrange"))["arrange.group"], true);
  await openMenu(page, "Arrange");
  await page.hover('.menu.open .menu-submenu > .menu-item:has-text("Align")');
  await screenshot(page, "commands-arrange-menu.png");
  await page.keyboard.press("Escape");
}

async function keyboardShortcuts(page: Page) {
  // Two shapes are selected from the menu test.
  const before = (await items(page)).length;
  await page.keyboard.press("Control+D");
  await page.waitForFunction((n) => (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson().split('"type":"shape"').length - 1 === n, before + 2);
  await page.keyboard.press("Delete");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.itemIds.length === 0);
  assert.equal((await items(page)).length, before);
  await page.keyboard.press("Control+Z");
  await page.waitForFunction((n) => (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson().split('"type":"shape"').length - 1 === n, before + 2);
  await page.keyboard.press("Control+Shift+Z");
  await page.waitForFunction((n) => (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson().split('"type":"shape"').length - 1 === n, before);

  await page.keyboard.press("Control+1");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().view.zoom === 1);
  await page.keyboard.press("Control+=");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().view.zoom === 1.25);
  await page.keyboard.press("Control+-");
  await page.keyboard.press("Control+-");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().view.zoom === 0.75);
  await page.keyboard.press("Control+0");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().view.zoom !== 0.75);

  // Ctrl+Shift+= produces "+": the physical key finds Superscript. With
  // nothing to format the key is still taken, so the browser does nothing
  // with it and the zoom stays.
  const zoom = (await editorState(page)).view.zoom;
  const taken = page.evaluate(
    () =>
      new Promise<boolean>((resolve) =>
        // After the editor's own listener, which takes a command's key.
        window.addEventListener(
          "keydown",
          (event) => {
            if (event.code === "Equal") setTimeout(() => resolve(event.defaultPrevented));
          },
          true,
        ),
      ),
  );
  await page.keyboard.press("Control+Shift+Equal");
  assert.equal(await taken, true, "Mod+Shift+= is consumed");
  assert.equal((await editorState(page)).view.zoom, zoom);

  // With the canvas focused (a click beside the page), Select All and
  // Escape reach the commands.
  const host = (await page.$("[data-testid=canvas]"))!;
  const box = (await host.boundingBox())!;
  await page.mouse.click(box.x + 60, box.y + box.height - 30);
  await page.keyboard.press("Control+A");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.itemIds.length === 2);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.itemIds.length === 0);
}

// A text box with pasted text and a placed picture, copied together.
async function copyTwoItemsIntoAnotherPage(context: Context, page: Page) {
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await choose(page, "Insert", "insert.textBoxAtCenter");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.text !== null);
  await page.evaluate(() => navigator.clipboard.writeText("Text that travels"));
  await page.keyboard.press("Control+V");
  await page.waitForFunction(() =>
    (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson().includes("Text that travels"),
  );
  await page.keyboard.press("Escape");
  await page.keyboard.press("Escape");
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), choose(page, "Insert", "insert.file")]);
  await chooser.setFiles(path.join(corpus, "images", "png", "pillow-exif.png"));
  await page.waitForFunction(() =>
    (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson().includes('"type":"image"'),
  );
  await page.keyboard.press("Control+A");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.itemIds.length === 2);
  await page.keyboard.press("Control+C");

  const second = await openEditor(context);
  const version = (await editorState(second)).version;
  await second.keyboard.press("Control+V");
  await waitForChange(second, version);
  await second.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.itemIds.length === 2);
  const doc = await documentOf(second);
  const pasted = doc.pages[0]!.items;
  const frame = pasted.find((item) => item.type === "text");
  const picture = pasted.find((item) => item.type === "image");
  assert.ok(frame && picture, "a text frame and a picture were pasted");
  assert.equal(storyText(doc, frame.storyId!), "Text that travels");
  const assetId = picture.assetId!;
  assert.ok(doc.assets[assetId], "the picture's asset record came along");
  const original = (await documentOf(page)).pages[0]!.items.find((item) => item.type === "image")!;
  assert.equal(picture.x, original.x + 12);
  await second.waitForTimeout(500);
  await screenshot(second, "commands-pasted-into-second-page.png");
  // The picture is painted: the page has more than white and the frame's grey.
  const painted = await second.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>("[data-testid=page-layer]");
    const context2d = canvas?.getContext("2d");
    if (!canvas || !context2d) return 0;
    const data = context2d.getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Set<number>();
    for (let i = 0; i < data.length; i += 4 * 97) colours.add((data[i]! >> 4) * 256 + (data[i + 1]! >> 4) * 16 + (data[i + 2]! >> 4));
    return colours.size;
  });
  assert.ok(painted > 20, `the pasted picture is painted (${painted} colours)`);
  await second.close();
}

async function htmlFromAnotherPageAndPlainTextOut(context: Context, page: Page) {
  const source = await context.newPage();
  await source.setContent(
    "<h1>Club news</h1><p>Meet on <b>Tuesday</b> evenings.</p><ul><li>Roses</li><li>Seeds</li></ul>",
  );
  await source.keyboard.press("Control+A");
  await source.keyboard.press("Control+C");
  await source.close();

  await page.bringToFront();
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  await choose(page, "Insert", "insert.textBoxAtCenter");
  await page.waitForFunction(() => (window as unknown as { brisle: { editor: { state(): StateRecord } } }).brisle.editor.state().selection.text !== null);
  await page.keyboard.press("Control+V");
  await page.waitForFunction(() =>
    (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson().includes("Roses"),
  );
  const doc = await documentOf(page);
  const frame = doc.pages[0]!.items.find((item) => item.type === "text")!;
  const paragraphs = doc.stories[frame.storyId!]!.paragraphs;
  const texts = paragraphs.map((p) => p.runs.map((r) => r.text).join(""));
  assert.deepEqual(texts.filter((t) => t.trim() !== ""), ["Club news", "Meet on Tuesday evenings.", "Roses", "Seeds"]);
  const byText = (text: string) => paragraphs.find((p) => p.runs.map((r) => r.text).join("") === text)!;
  assert.equal(byText("Roses").styleId, "ps_bullet");
  assert.ok(byText("Meet on Tuesday evenings.").runs.some((r) => r.text === "Tuesday" && Number(r.props.fontWeight) >= 600));
  await page.waitForTimeout(300);
  await screenshot(page, "commands-pasted-html.png");

  // The formatted text goes to a text area as plain text.
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Control+C");
  const target = await context.newPage();
  await target.setContent("<textarea id=t rows=8 cols=40></textarea>");
  await target.focus("#t");
  await target.keyboard.press("Control+V");
  const value = await target.$eval("#t", (area) => (area as HTMLTextAreaElement).value);
  assert.equal(value.replace(/\n+$/, ""), texts.join("\n").replace(/\n+$/, ""));
  await target.close();
}

const server = await serve(bundle);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
const failures: string[] = [];
try {
  const context = await browser.newContext({ permissions: ["clipboard-read", "clipboard-write"] });
  await context.addInitScript(() => {
    (window as unknown as { __BRISLE_NO_FS_ACCESS__: boolean }).__BRISLE_NO_FS_ACCESS__ = true;
  });
  const page = await openEditor(context);
  page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`console error: ${message.text()}`);
  });
  await everyMenuOpensAndFollowsTheSelection(page);
  await keyboardShortcuts(page);
  await copyTwoItemsIntoAnotherPage(context, page);
  await htmlFromAnotherPageAndPlainTextOut(context, page);
  assert.deepEqual(failures, []);
  console.log("commands e2e: 4 passed, 0 failed");
} finally {
  await browser.close();
  await server.close();
}
