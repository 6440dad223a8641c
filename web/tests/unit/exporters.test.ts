// The editor's exporters as the shell reaches them through the real core.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import type { CoreModule } from "../../shell/src/core/core_api.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const coreDir = process.env.BRISLE_CORE_DIR ?? path.join(here, "../../web/core");
const fontsDir = path.join(here, "../../web-editor/fonts");
const ready =
  fs.existsSync(path.join(coreDir, "brisle-core.wasm")) && fs.existsSync(path.join(fontsDir, "NotoSans-Regular.ttf"));

async function coreModule(): Promise<CoreModule> {
  const factory = (
    (await import(pathToFileURL(path.join(coreDir, "brisle-core.js")).href)) as {
      default: (options: { wasmBinary: Uint8Array }) => Promise<CoreModule>;
    }
  ).default;
  return factory({ wasmBinary: fs.readFileSync(path.join(coreDir, "brisle-core.wasm")) });
}

test("the pdf and svg exporters make their files; unknown exporters and pages are refused", { skip: !ready }, async () => {
  const module = await coreModule();
  const core = new module.EditorCore();
  assert.ok(core.startTypesetting());
  core.addFontFile("NotoSans-Regular.ttf", new Uint8Array(fs.readFileSync(path.join(fontsDir, "NotoSans-Regular.ttf"))));
  core.registerBundledFonts();
  assert.match(core.createEditor("{}"), /"ok":true/);

  const pdf = core.exportWith("pdf", "{}");
  assert.ok("bytes" in pdf, JSON.stringify(pdf));
  assert.equal(new TextDecoder().decode(pdf.bytes.slice(0, 5)), "%PDF-");
  assert.equal(pdf.mimeType, "application/pdf");

  const svg = core.exportWith("svg", JSON.stringify({ pageIndex: 0 }));
  assert.ok("bytes" in svg, JSON.stringify(svg));
  assert.match(new TextDecoder().decode(svg.bytes), /<svg[\s>]/);

  const refusals: [string, string][] = [
    ["png", "{}"], // drawn by the browser's canvas, not by the core
    ["nope", "{}"],
    ["svg", JSON.stringify({ pageIndex: 7 })],
  ];
  for (const [id, options] of refusals) {
    const refused = core.exportWith(id, options);
    assert.ok("error" in refused && refused.error.length > 0, `${id} ${options}`);
  }
});
