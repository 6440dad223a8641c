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
