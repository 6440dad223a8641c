// What every browser scenario starts with: Debian's Chromium found on the
// PATH (or BRISLE_CHROMIUM), launched headless with the flags that keep it
// quiet and offline.

import fs from "node:fs";
import path from "node:path";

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
