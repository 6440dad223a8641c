// End to end: the page commands in the built web editor, in Debian's
// Chromium, as a person uses them. A publication with text is opened; its
// page is duplicated, a page is inserted, moved and deleted through the
// commands of the catalogue (as the Page menu runs them), a master is
// made and edited, and the publication becomes a booklet through the
// page API the pages panel uses. After each step the page on screen, the
// page number and the thumbnails must show the new page structure, and
// undo must name the step.
//
//   node pages.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR (for playwright-core), BRISLE_CLI (makes the
// publication; without it the test starts from a new publication),
// BRISLE_CHROMIUM (optional), BRISLE_E2E_PICTURES (optional: a folder that
// keeps the screenshots).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromiumArgs, type EditorPage, findChromium, loadPlaywright, openEditorPage } from "./browser.js";
import { serve } from "./static_server.js";

type Page = EditorPage;

const bundle = process.argv[2];
const webDir = process.env.BRISLE_WEB_DIR;
if (!bundle || !webDir) {
  console.error("usage: BRISLE_WEB_DIR=web node pages.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = loadPlaywright(webDir);
const cli = process.env.BRISLE_CLI && fs.existsSync(process.env.BRISLE_CLI) ? process.env.BRISLE_CLI : null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisle-e2e-pages-"));
const pictures = process.env.BRISLE_E2E_PICTURES ?? work;

const STORY = `# Garden club

The garden club meets on Tuesday evenings. Bring seeds, tools and a friend.

Everyone is welcome; tea and cake are on the house.
`;

interface Shown {
  pageCount: number;
  activePage: number;
  pageNumber: string;
  thumbnails: number;
  drawnThumbnails: number;
  activeThumbnail: number;
  pageIds: string[];
  editingMasterId: string | null;
  undoLabel: string | null;
  visiblePages: number[];
  spread: string;
}

// Runs a command of the catalogue, as the menu or its shortcut does.
async function execute(page: Page, id: string) {
  return page.evaluate(
    (command) =>
      (window as unknown as { brisle: { editor: { execute(id: string): Promise<boolean> } } }).brisle.editor.execute(
        command,
      ),
    id,
  );
}

// Runs a page operation through the core's page API (what the pages panel
// will call) and answers what it did.
async function command(page: Page, name: string, ...args: unknown[]) {
  return page.evaluate(
    ([method, rest]) => {
      const pages = (window as unknown as { brisle: { pages: Record<string, (...a: unknown[]) => unknown> } }).brisle
        .pages;
      return JSON.parse(JSON.stringify(pages[method as string]!(...(rest as unknown[])) ?? null));
    },
    [name, args] as const,
  );
}

// What the window shows once the thumbnails of every page are drawn.
async function shown(page: Page, pageCount: number): Promise<Shown> {
  await page.waitForFunction(
    (count) =>
      document.querySelectorAll("[data-testid=thumbnail]").length === count &&
      document.querySelectorAll("[data-testid=thumbnail] img").length === count,
    pageCount,
    { timeout: 20_000 },
  );
  // Two frames for the page canvas to repaint.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return page.evaluate(() => {
    const app = (window as unknown as { brisle: { editor: { state(): Record<string, any> } } }).brisle;
    const state = app.editor.state();
    const thumbnails = [...document.querySelectorAll("[data-testid=thumbnail]")];
    return {
      pageCount: state.pages.length,
      activePage: state.view.activePage,
      pageNumber: document.querySelector("[data-testid=page-number]")?.textContent ?? "",
      thumbnails: thumbnails.length,
      drawnThumbnails: document.querySelectorAll("[data-testid=thumbnail] img").length,
      activeThumbnail: thumbnails.findIndex((t) => t.classList.contains("active")),
      pageIds: state.pages.map((p: { id: string }) => p.id),
      editingMasterId: state.view.editingMasterId ?? null,
      undoLabel: state.undoLabel,
      visiblePages: state.visiblePages,
      spread: state.view.spread,
    };
  });
}

// The thumbnail picture of a page, to tell pages apart by what they show.
async function thumbnailOf(page: Page, pageId: string) {
  return page.evaluate((id) => {
    const img = document.querySelector(`[data-testid=thumbnail][data-page-id="${id}"] img`) as HTMLImageElement | null;
    return img?.src ?? null;
  }, pageId);
}

async function screenshot(page: Page, name: string) {
  const file = path.join(pictures, `pages-${name}.png`);
  await page.screenshot({ path: file });
  return file;
}

async function openPublication(page: Page) {
  if (!cli) {
    await page.evaluate(() =>
      (window as unknown as { brisle: { editor: { core: { newDocument(o: string): void } } } }).brisle.editor.core.newDocument(
        JSON.stringify({ paperId: "iso-a5" }),
      ),
    );
    return;
  }
  const source = path.join(work, "club.md");
  const file = path.join(work, "club.bdtp");
  fs.writeFileSync(source, STORY);
  execFileSync(cli, ["convert", source, "-o", file]);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  await chooser.setFiles(file);
  await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "club");
}

const server = await serve(bundle);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
const failures: string[] = [];
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openEditorPage(context, server.url, failures);
  await openPublication(page);

  let view = await shown(page, 1);
  const original = view.pageIds[0]!;
  const originalThumbnail = await thumbnailOf(page, original);

  // Duplicate: the copy follows the page, becomes active and shows the same.
  assert.equal(await execute(page, "page.duplicate"), true);
  view = await shown(page, 2);
  assert.equal(view.activePage, 1);
  assert.equal(view.pageNumber, "Page 2 of 2");
  assert.equal(view.activeThumbnail, 1);
  assert.equal(view.undoLabel, "Duplicate page");
  assert.equal(view.pageIds[0], original);
  const copy = view.pageIds[1]!;
  if (cli) assert.equal(await thumbnailOf(page, copy), originalThumbnail, "the copy shows what the page shows");
  await screenshot(page, "1-duplicated");

  // Insert after the active page: a blank page at the end.
  assert.equal(await execute(page, "page.add"), true);
  view = await shown(page, 3);
  assert.equal(view.activePage, 2);
  assert.equal(view.pageNumber, "Page 3 of 3");
  assert.equal(view.undoLabel, "Insert page");
  const blank = view.pageIds[2]!;
  if (cli) assert.notEqual(await thumbnailOf(page, blank), originalThumbnail);

  // Move the blank page to the front, one place at a time.
  assert.equal(await execute(page, "page.moveUp"), true);
  assert.equal(await execute(page, "page.moveUp"), true);
  view = await shown(page, 3);
  assert.deepEqual(view.pageIds, [blank, original, copy]);
  assert.equal(view.activePage, 0);
  assert.equal(view.pageNumber, "Page 1 of 3");
  assert.equal(view.undoLabel, "Move page");
  const list = await command(page, "list");
  assert.deepEqual(
    list.pages.map((p: { folio: string }) => p.folio),
    ["1", "2", "3"],
  );
  await screenshot(page, "2-moved");

  // Delete the active (blank) page.
  assert.equal(await execute(page, "page.delete"), true);
  view = await shown(page, 2);
  assert.deepEqual(view.pageIds, [original, copy]);
  assert.equal(view.undoLabel, "Delete page");

  // Undo brings the blank page back in front, redo takes it away again.
  await page.evaluate(() => (window as unknown as { brisle: { editor: { core: { undo(): boolean } } } }).brisle.editor.core.undo());
  view = await shown(page, 3);
  assert.deepEqual(view.pageIds, [blank, original, copy]);
  await page.evaluate(() => (window as unknown as { brisle: { editor: { core: { redo(): boolean } } } }).brisle.editor.core.redo());
  view = await shown(page, 2);

  // A new master is edited at once.
  assert.equal(await execute(page, "page.newMaster"), true);
  view = await shown(page, 2);
  assert.equal(view.undoLabel, "New master page");
  const masters = (await command(page, "list")).masters as { id: string; name: string; twoPage: boolean }[];
  assert.equal(masters.length, 2);
  assert.equal(masters[1]!.name, "B-Master");
  assert.equal(view.editingMasterId, masters[1]!.id);
  await screenshot(page, "3-editing-master");
  // Edit Master Page leaves the master, and again edits the page's own.
  assert.equal(await execute(page, "view.masterPage"), true);
  view = await shown(page, 2);
  assert.equal(view.editingMasterId, null);
  assert.equal(await execute(page, "view.masterPage"), true);
  view = await shown(page, 2);
  assert.equal(view.editingMasterId, masters[0]!.id);
  await screenshot(page, "4-editing-page-master");
  await command(page, "leaveMaster");
  view = await shown(page, 2);
  assert.equal(view.editingMasterId, null);
  const applied = await command(page, "applyMaster", [1], masters[1]!.id);
  assert.equal(applied.changed, true, JSON.stringify(applied));
  assert.equal((await command(page, "list")).pages[1].masterLabel, "B");

  // A booklet: half an A4 sheet per page, facing, padded to 4 pages.
  const converted = await command(page, "convertToBooklet", { sheetPaperId: "iso-a4" });
  assert.equal(converted.changed, true);
  assert.equal(converted.pagesAdded, 2);
  view = await shown(page, 4);
  assert.equal(view.undoLabel, "Convert to booklet");
  assert.equal(view.spread, "two-page");
  await page.evaluate(() =>
    (window as unknown as { brisle: { editor: { core: { setActivePage(i: number): void } } } }).brisle.editor.core.setActivePage(1),
  );
  view = await shown(page, 4);
  assert.deepEqual(view.visiblePages, [1, 2]);
  const badge = await command(page, "list");
  assert.equal(badge.binding, "saddle");
  assert.deepEqual(badge.spreads, [[0], [1, 2], [3]]);
  await screenshot(page, "5-booklet-spread");

  assert.deepEqual(failures, []);
  const kept = process.env.BRISLE_E2E_PICTURES ? `; screenshots in ${pictures}` : "";
  console.log(`[e2e-pages] all checks passed${kept}`);
} catch (error) {
  for (const failure of failures) console.error(`[e2e-pages] ${failure}`);
  throw error;
} finally {
  await browser.close();
  await server.close();
  if (!process.env.BRISLE_E2E_PICTURES) fs.rmSync(work, { recursive: true, force: true });
}
