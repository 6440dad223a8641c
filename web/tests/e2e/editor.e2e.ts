// End to end: the built web editor in Debian's Chromium, driven by
// playwright-core. It boots to a ready editor without console errors,
// opens a publication through the file picker, refuses a damaged one with
// the user's message, and saves the publication back as a download that
// brisle-cli (or, without it, the core) reads again.
//
//   node editor.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR (for playwright-core), BRISLE_CLI (optional),
// BRISLE_CHROMIUM (optional; else chromium on PATH).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { serve } from "./static_server.js";

type Playwright = typeof import("playwright-core");

const bundle = process.argv[2];
const webDir = process.env.BRISLE_WEB_DIR;
if (!bundle || !webDir) {
  console.error("usage: BRISLE_WEB_DIR=web node editor.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = createRequire(path.join(webDir, "package.json"))("playwright-core") as Playwright;

function findChromium(): string {
  if (process.env.BRISLE_CHROMIUM) return process.env.BRISLE_CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("chromium is not on PATH (scripts/setup installs Debian's chromium)");
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisle-e2e-web-"));
const cli = process.env.BRISLE_CLI && fs.existsSync(process.env.BRISLE_CLI) ? process.env.BRISLE_CLI : null;

const server = await serve(bundle);
const args = [
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
const failures: string[] = [];

try {
  const context = await browser.newContext({ acceptDownloads: true });
  // The browser's own pickers cannot be driven; the hidden file input can.
  await context.addInitScript(() => {
    (window as unknown as { __BRISLE_NO_FS_ACCESS__: boolean }).__BRISLE_NO_FS_ACCESS__ = true;
    const stages: string[] = [];
    (window as unknown as { __stages: string[] }).__stages = stages;
    new MutationObserver(() => {
      const text = document.querySelector("[data-testid=boot-stage]")?.textContent;
      if (text && stages[stages.length - 1] !== text) stages.push(text);
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => failures.push(`request failed: ${request.url()}`));

  // Boot.
  await page.goto(server.url);
  await page.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
  const bootMs = await page.evaluate(() => performance.now());
  const stages = await page.evaluate(() => (window as unknown as { __stages: string[] }).__stages);
  assert.ok(stages.includes("Starting typesetting engine…"), stages.join(" | "));
  assert.ok(stages.some((stage) => /^Loading fonts \(\d+\/52\)…$/.test(stage)), stages.join(" | "));
  assert.ok(stages.includes("Loading plug-ins…"), stages.join(" | "));
  const handle = await page.evaluate(() => {
    const app = (window as unknown as { brisle?: { fonts: { families: string[] } | null; platform: { kind: string } } })
      .brisle;
    return app ? { families: app.fonts?.families ?? [], kind: app.platform.kind } : null;
  });
  assert.ok(handle, "the application record is exposed as `brisle`");
  assert.equal(handle.kind, "web");
  assert.ok(handle.families.includes("Noto Sans") && handle.families.includes("Liberation Serif"));
  assert.equal(await page.title(), "Untitled publication — Brisle DTP");

  // A publication made outside the browser: brisle-cli, else the core itself.
  const flyer = path.join(work, "flyer.bdtp");
  if (cli) {
    execFileSync(cli, ["new", "--size", "iso-a5", "--pages", "3", "--facing", flyer]);
  } else {
    const bytes = await page.evaluate(() => {
      const core = (window as unknown as { brisle: { editor: { core: { createPublicationFile(o: string): Uint8Array } } } })
        .brisle.editor.core;
      return Array.from(core.createPublicationFile(JSON.stringify({ paperId: "iso-a5", pageCount: 3, facingPages: true })));
    });
    fs.writeFileSync(flyer, Buffer.from(bytes));
  }

  // Open through the file picker.
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  await chooser.setFiles(flyer);
  await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "flyer");
  const sheet = await page.$eval("[data-testid=page]", (element) => {
    const box = (element as HTMLElement).getBoundingClientRect();
    return { width: box.width, height: box.height };
  });
  assert.ok(Math.abs(sheet.width - 419.53) < 1 && Math.abs(sheet.height - 595.28) < 1, JSON.stringify(sheet));
  assert.equal(await page.title(), "flyer — Brisle DTP");
  const opened = await page.evaluate(() =>
    (window as unknown as { brisle: { editor: { state(): { pages: unknown[]; dirty: boolean; view: { spread: string } } } } })
      .brisle.editor.state(),
  );
  assert.equal(opened.pages.length, 3);
  assert.equal(opened.dirty, false);
  assert.equal(opened.view.spread, "two-page");

  // A damaged file is refused with the reader's message; the publication stays.
  const junk = path.join(work, "junk.bdtp");
  fs.writeFileSync(junk, "not a zip archive");
  const [junkChooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  await junkChooser.setFiles(junk);
  await page.waitForSelector(".toast-error");
  assert.equal(
    await page.textContent(".toast-error"),
    "Could not open “junk.bdtp”: Not a Brisle DTP file (invalid ZIP container).",
  );
  assert.equal(await page.textContent("[data-testid=doc-name]"), "flyer");

  // Save: without a file handle the browser downloads under the suggested name.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("[data-command='file.save']")]);
  assert.equal(download.suggestedFilename(), "flyer.bdtp");
  const saved = path.join(work, "saved.bdtp");
  await download.saveAs(saved);
  await page.waitForSelector(".toast-success");
  assert.equal(await page.textContent(".toast-success"), "Saved “flyer.bdtp”");
  if (cli) {
    const info = execFileSync(cli, ["info", saved], { encoding: "utf8" });
    assert.match(info, /Pages: 3/);
    assert.match(info, /Page size: 419\.528 x 595\.276 pt, facing pages/);
    assert.match(info, /Warnings: 0/);
  } else {
    const bytes = Array.from(fs.readFileSync(saved));
    const info = await page.evaluate(
      (data) =>
        (window as unknown as { brisle: { editor: { core: { inspectFile(b: Uint8Array): string } } } }).brisle.editor.core.inspectFile(
          new Uint8Array(data),
        ),
      bytes,
    );
    assert.equal((JSON.parse(info) as { pages: number }).pages, 3);
  }

  assert.deepEqual(failures, []);
  console.log(`[e2e-web] boot to a ready editor: ${Math.round(bootMs)} ms (navigation start to ready)`);
  console.log(`[e2e-web] read back by ${cli ? "brisle-cli info" : "the core"}; all checks passed`);
} catch (error) {
  // What the page said explains most failures better than the assertion.
  for (const failure of failures) console.error(`[e2e-web] ${failure}`);
  throw error;
} finally {
  await browser.close();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
