// End to end: the interface settings and templates in Debian's Chromium.
// A person switches the interface to Arabic in Preferences (the layout
// mirrors), changes the snapping distance, reloads and finds both kept;
// a damaged settings record in local storage still gives a working editor
// in English; the New Publication dialog shows a thumbnail for every
// template and makes a publication from one.
//
//   node interface.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR (for playwright-core), BRISLE_CHROMIUM
// (optional), BRISLE_E2E_PICTURES (optional: where the screenshots go,
// else e2e-interface/ beside the bundle).

import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { chromiumArgs, findChromium } from "./browser.js";
import { serve } from "./static_server.js";

type Playwright = typeof import("playwright-core");

const bundle = process.argv[2];
const webDir = process.env.BRISLE_WEB_DIR;
if (!bundle || !webDir) {
  console.error("usage: BRISLE_WEB_DIR=web node interface.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = createRequire(path.join(webDir, "package.json"))("playwright-core") as Playwright;
// Screenshots stay beside the bundle in the build tree unless asked elsewhere.
const pictures = process.env.BRISLE_E2E_PICTURES ?? path.join(path.resolve(bundle), "..", "e2e-interface");
fs.mkdirSync(pictures, { recursive: true });

type Page = Awaited<ReturnType<Awaited<ReturnType<Playwright["chromium"]["launch"]>>["newPage"]>>;

interface ShellState {
  pages: unknown[];
  dirty: boolean;
  title: string;
  publicationUnits: string;
}

const state = (page: Page) =>
  page.evaluate(() => (window as unknown as { brisle: { editor: { state(): ShellState } } }).brisle.editor.state());

async function ready(page: Page) {
  await page.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
}

// x of the first and the last toolbar button: mirrored, the first is right.
async function toolbarEnds(page: Page) {
  return page.evaluate(() => {
    const buttons = Array.from(document.querySelectorAll(".toolbar > button")).map((b) => b.getBoundingClientRect().x);
    return { first: buttons[0]!, last: buttons[buttons.length - 1]! };
  });
}

const server = await serve(bundle);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
const failures: string[] = [];
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));

  await page.goto(server.url);
  await ready(page);
  assert.equal(await page.evaluate(() => document.documentElement.dir), "ltr");
  const english = await toolbarEnds(page);
  assert.ok(english.first < english.last, JSON.stringify(english));

  // Preferences: Arabic and a snapping distance of 12 pixels.
  await page.click("[data-command='app.preferences']");
  await page.waitForSelector("[data-testid=preferences]");
  await page.selectOption("[data-setting=uiLanguage]", "ar");
  await page.waitForFunction(() => document.documentElement.dir === "rtl");
  assert.equal(await page.textContent("#prefs-title"), "التفضيلات");
  await page.fill("[data-setting=snapTolerance]", "12");
  await page.press("[data-setting=snapTolerance]", "Tab");
  // A nudge step typed as a measurement in any unit is kept in points.
  await page.fill("[data-setting=nudgeCoarse]", "12pt + 6pt");
  await page.press("[data-setting=nudgeCoarse]", "Tab");
  await page.screenshot({ path: path.join(pictures, "preferences-arabic.png") });
  await page.click("[data-testid=prefs-close]");
  await page.waitForSelector("[data-testid=preferences]", { state: "detached" });
  const arabic = await toolbarEnds(page);
  assert.ok(arabic.first > arabic.last, `toolbar not mirrored: ${JSON.stringify(arabic)}`);
  await page.screenshot({ path: path.join(pictures, "editor-arabic.png") });

  // Both survive a reload.
  await page.reload();
  await ready(page);
  assert.equal(await page.evaluate(() => document.documentElement.dir), "rtl");
  assert.equal(await page.evaluate(() => document.documentElement.lang), "ar");
  await page.click("[data-command='app.preferences']");
  assert.equal(await page.inputValue("[data-setting=snapTolerance]"), "12");
  assert.equal(await page.inputValue("[data-setting=uiLanguage]"), "ar");
  const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("brisle.settings"))) ?? "{}") as Record<
    string,
    unknown
  >;
  assert.equal(stored.snapTolerance, 12);
  assert.equal(stored.nudgeCoarse, 18);
  // An invalid value typed into a field is not taken.
  await page.fill("[data-setting=snapTolerance]", "99");
  await page.press("[data-setting=snapTolerance]", "Tab");
  const afterInvalid = JSON.parse((await page.evaluate(() => localStorage.getItem("brisle.settings")))!) as {
    snapTolerance: number;
  };
  assert.equal(afterInvalid.snapTolerance, 12);
  await page.click("[data-testid=prefs-close]");

  // A damaged record: the editor starts with the defaults and says nothing.
  await page.evaluate(() => localStorage.setItem("brisle.settings", '{"uiLanguage": "ar", "theme": '));
  await page.reload();
  await ready(page);
  assert.equal(await page.evaluate(() => document.documentElement.dir), "ltr");
  assert.equal(await page.locator(".toast").count(), 0);
  await page.evaluate(() => localStorage.setItem("brisle.settings", '{"uiLanguage": 7, "theme": "dark", "x": [1]}'));
  await page.reload();
  await ready(page);
  assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");

  // Default units apply to the next publication, not to the open one.
  const unitsBefore = (await state(page)).publicationUnits;
  await page.click("[data-command='app.preferences']");
  await page.selectOption("[data-setting=units]", "cm");
  await page.click("[data-testid=prefs-close]");
  assert.equal((await state(page)).publicationUnits, unitsBefore);

  // New Publication: six template thumbnails, then the newsletter.
  await page.click("[data-command='file.new']");
  await page.waitForSelector("[data-testid=new-publication]");
  await page.waitForFunction(() => document.querySelectorAll("[data-testid=template-thumbnail]").length === 6, null, {
    timeout: 30_000,
  });
  await page.screenshot({ path: path.join(pictures, "new-publication.png") });
  await page.click("[data-template=newsletter]");
  await page.waitForSelector("[data-testid=new-publication]", { state: "detached" });
  const made = await state(page);
  assert.equal(made.pages.length, 2);
  assert.equal(made.dirty, false);
  assert.equal(made.title, "The Brisle Gazette");
  assert.equal(made.publicationUnits, "cm");
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(pictures, "newsletter.png") });

  assert.deepEqual(failures, []);
  console.log(`[e2e-interface] ok; screenshots in ${pictures}`);
} finally {
  await browser.close();
  await server.close();
}
