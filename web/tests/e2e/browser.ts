// What every end-to-end script of the web editor needs: playwright-core
// from the web folder, Debian's Chromium and its launch flags.

import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

export type Playwright = typeof import("playwright-core");

export function loadPlaywright(webDir: string): Playwright {
  return createRequire(path.join(webDir, "package.json"))("playwright-core") as Playwright;
}

export function findChromium(): string {
  if (process.env.BRISLE_CHROMIUM) return process.env.BRISLE_CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("chromium is not on PATH (scripts/setup installs Debian's chromium)");
}

export function chromiumArgs(): string[] {
  const args = [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return args;
}

type Browser = Awaited<ReturnType<Playwright["chromium"]["launch"]>>;
type BrowserContext = Awaited<ReturnType<Browser["newContext"]>>;
export type EditorPage = Awaited<ReturnType<BrowserContext["newPage"]>>;

// A page of the context at the editor's address, ready to edit: the
// browser's own file pickers are off (the hidden file input can be
// driven), console errors and page errors are collected into `failures`.
export async function openEditorPage(context: BrowserContext, url: string, failures: string[]): Promise<EditorPage> {
  await context.addInitScript(() => {
    (window as unknown as { __BRISLE_NO_FS_ACCESS__: boolean }).__BRISLE_NO_FS_ACCESS__ = true;
  });
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.type() === "error") failures.push(`console error: ${message.text()}`);
  });
  page.on("pageerror", (error) => failures.push(`page error: ${error.message}`));
  await page.goto(url);
  await page.waitForSelector("[data-testid=editor]", { timeout: 60_000 });
  return page;
}
