// End to end: the built web editor in Debian's Chromium, driven by
// playwright-core. It boots to a ready editor without console errors,
// opens a publication through the file picker, refuses a damaged one with
// the user's message, saves the publication back as a download that
// brisle-cli (or, without it, the core) reads again, places a Word document
// through Import File…, opens a Publisher file through the import worker and
// reports the fonts a publication gets substituted.
//
//   node editor.e2e.mjs BUNDLE_DIR
// Environment: BRISLE_WEB_DIR (for playwright-core), BRISLE_CLI (optional),
// BRISLE_CHROMIUM (optional; else chromium on PATH), BRISLE_E2E_PICTURES
// (optional: a folder that keeps the compared page pictures).

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { chromiumArgs, findChromium, loadPlaywright, type Playwright } from "./browser.js";
import { serve } from "./static_server.js";

const bundle = process.argv[2];
const webDir = process.env.BRISLE_WEB_DIR;
if (!bundle || !webDir) {
  console.error("usage: BRISLE_WEB_DIR=web node editor.e2e.mjs BUNDLE_DIR");
  process.exit(2);
}
const { chromium } = loadPlaywright(webDir);

// Real files to import: the shared corpus beside the repository.
const corpus = process.env.BRISLE_CORPUS_DIR ?? path.resolve(webDir, "..", "..", "shared", "corpus");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "brisle-e2e-web-"));
const cli = process.env.BRISLE_CLI && fs.existsSync(process.env.BRISLE_CLI) ? process.env.BRISLE_CLI : null;

type Page = Awaited<ReturnType<Awaited<ReturnType<Playwright["chromium"]["launch"]>>["newPage"]>>;

// Shapes with gradients, a dashed stroke, translucency, a picture and
// text, made into a publication by brisle-cli convert as a user would
// place the drawing.
const posterSvg = (pictureUrl: string) => `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
  <defs><linearGradient id="sky" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#1e5fd0"/><stop offset="1" stop-color="#f0a030"/></linearGradient></defs>
  <rect x="10" y="10" width="380" height="120" fill="url(#sky)"/>
  <circle cx="90" cy="210" r="60" fill="#c83232" stroke="#202020" stroke-width="6"/>
  <rect x="170" y="160" width="200" height="100" rx="16" fill="#30a050" fill-opacity="0.6"
        stroke="#103010" stroke-width="3" stroke-dasharray="12 6"/>
  <path d="M200 40 L240 110 L160 110 Z" fill="#ffffff"/>
  <image x="290" y="20" width="80" height="60" href="${pictureUrl}"/>
  <text x="20" y="290" font-family="Noto Sans" font-size="22" fill="#101010">Brisle paints this page</text>
</svg>`;

const MARKDOWN = `# Spring newsletter

The garden club meets on *Tuesday* evenings. Bring **seeds**, tools and a friend.

## Programme

- Pruning roses
- Saving tomato seeds
- Compost that works

Everyone is welcome; tea and cake are on the house.
`;

// Both pictures decoded by the browser, compared pixel by pixel: the share
// of pixels whose channels all lie within 48 of each other, and the mean
// channel difference.
async function similarity(page: Page, a: Buffer, b: Buffer) {
  return page.evaluate(
    async ([first, second]) => {
      const decode = async (base64: string) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const ctx = canvas.getContext("2d")!;
        ctx.drawImage(bitmap, 0, 0);
        return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const x = await decode(first!);
      const y = await decode(second!);
      if (x.width !== y.width || x.height !== y.height) {
        return { size: `${x.width}×${x.height} vs ${y.width}×${y.height}`, close: 0, meanDifference: 255 };
      }
      let close = 0;
      let total = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; c++) {
          const d = Math.abs(x.data[i + c]! - y.data[i + c]!);
          total += d;
          worst = Math.max(worst, d);
        }
        if (worst <= 48) close++;
      }
      const pixels = x.width * x.height;
      return { size: `${x.width}×${x.height}`, close: close / pixels, meanDifference: total / (pixels * 3) };
    },
    [a.toString("base64"), b.toString("base64")],
  );
}

// Waits until the shown pages fill the room of the canvas (inside the
// rulers, less its margin) in one direction, and tells what it measured.
async function waitForFit(page: Page) {
  const handle = await page.waitForFunction(() => {
    const state = (
      window as unknown as {
        brisle: { editor: { state(): { view: { zoom: number }; visiblePages: number[]; pages: { width: number; height: number }[] } } };
      }
    ).brisle.editor.state();
    const host = document.querySelector("[data-testid=canvas]") as HTMLElement | null;
    const layer = document.querySelector("[data-testid=page-layer]") as HTMLCanvasElement | null;
    const text = host?.getAttribute("data-viewport");
    if (!host || !layer || !text || host.getAttribute("data-page-paints") === null) return null;
    const vp = JSON.parse(text) as { zoom: number; width: number; height: number; inset: number };
    const shown = state.visiblePages.map((index) => state.pages[index]!);
    const width = shown.reduce((sum, p) => sum + p.width, 0) * vp.zoom;
    const height = Math.max(...shown.map((p) => p.height)) * vp.zoom;
    const room = { width: vp.width - vp.inset - 48, height: vp.height - vp.inset - 48 };
    const fits = Math.abs(height - room.height) <= 1 || Math.abs(width - room.width) <= 1;
    const single = shown[0]!;
    return fits && vp.zoom === state.view.zoom
      ? { zoom: vp.zoom, width: single.width * vp.zoom, height: single.height * vp.zoom, room, tag: layer.tagName }
      : null;
  });
  return (await handle.jsonValue())!;
}

async function openFile(page: Page, file: string, name: string) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  await chooser.setFiles(file);
  await page.waitForFunction((expected) => document.querySelector("[data-testid=doc-name]")?.textContent === expected, name);
}

// The page canvas at 1.5 px per point against brisle-cli's PNG of the same
// page at 108 dpi.
async function comparePaintedPage(page: Page, cli: string) {
  // The whole page in view and nothing over it.
  await page.setViewportSize({ width: 1400, height: 1500 });
  await page.addStyleTag({ content: ".toasts { display: none; }" });
  // A picture with soft edges, encoded by the browser itself.
  const pictureUrl = await page.evaluate(async () => {
    const canvas = new OffscreenCanvas(40, 30);
    const ctx = canvas.getContext("2d")!;
    const gradient = ctx.createRadialGradient(20, 15, 2, 20, 15, 20);
    gradient.addColorStop(0, "#ffe060");
    gradient.addColorStop(1, "#6020a0");
    ctx.fillStyle = gradient;
    ctx.fillRect(0, 0, 40, 30);
    const bytes = new Uint8Array(await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer());
    return "data:image/png;base64," + btoa(String.fromCharCode(...bytes));
  });
  for (const [name, source] of [
    ["poster", posterSvg(pictureUrl)],
    ["newsletter", MARKDOWN],
  ] as const) {
    const input = path.join(work, name + (name === "poster" ? ".svg" : ".md"));
    fs.writeFileSync(input, source);
    const file = path.join(work, `${name}.bdtp`);
    execFileSync(cli, ["convert", input, "-o", file]);
    const exported = path.join(work, `${name}.png`);
    execFileSync(cli, ["export", file, "-o", exported, "--page", "1", "--dpi", "108"]);

    await openFile(page, file, name);
    // The fit comes 60 ms after a new publication arrives; a page of the
    // same size as the last one already looks fitted before that.
    await page.waitForTimeout(200);
    await waitForFit(page);
    await page.evaluate(() =>
      (window as unknown as { brisle: { editor: { core: { setView(v: string): void } } } }).brisle.editor.core.setView(
        JSON.stringify({ zoom: 1.5 }),
      ),
    );
    // The canvas follows a zoom set from elsewhere.
    await page.waitForFunction(
      () => (JSON.parse(document.querySelector("[data-testid=canvas]")!.getAttribute("data-viewport")!) as { zoom: number }).zoom === 1.5,
    );
    // The page as the canvas paints it, through the same scene, painter
    // and replayer, on a canvas of its own at whole pixels: the canvas's
    // page layer may put the page on half a pixel.
    const paintPage = () =>
      page.evaluate(() => {
        const app = (
          window as unknown as {
            brisle: { render: { painter: { paint(c: HTMLCanvasElement, i: number, z: number, r: number): void } } };
          }
        ).brisle;
        const canvas = document.createElement("canvas");
        app.render.painter.paint(canvas, 0, 1.5, 1);
        return canvas.toDataURL("image/png");
      });
    await paintPage();
    // Pictures decode in the background; the page is painted again after.
    await page.waitForFunction(
      () =>
        !(window as unknown as { brisle: { render: { painter: { replayer: { isDecoding: boolean } } } } }).brisle.render
          .painter.replayer.isDecoding,
    );
    const shot = Buffer.from((await paintPage()).split(",")[1]!, "base64");
    const keep = process.env.BRISLE_E2E_PICTURES;
    if (keep) {
      fs.mkdirSync(keep, { recursive: true });
      fs.writeFileSync(path.join(keep, `${name}-canvas.png`), shot);
      fs.copyFileSync(exported, path.join(keep, `${name}-export.png`));
    }
    const result = await similarity(page, shot, fs.readFileSync(exported));
    console.log(
      `[e2e-web] ${name}: canvas ${result.size} against the PNG export: ` +
        `${(result.close * 100).toFixed(2)}% of pixels within 48, mean difference ${result.meanDifference.toFixed(2)}`,
    );
    assert.ok(result.close >= 0.99 && result.meanDifference < 2, JSON.stringify(result));
  }
}

// From choosing a 200-page publication to its first page on the canvas.
async function timeLongPublication(page: Page, cli: string) {
  const paragraph =
    "The committee reviewed the plans for the orchard and agreed that every row should be mulched " +
    "before the first frost, that the gates be mended, and that the minutes be read at the next meeting. ";
  let markdown = "# Minutes\n\n";
  while (markdown.length < 812_000) markdown += paragraph.repeat(3) + "\n\n";
  const input = path.join(work, "minutes.md");
  fs.writeFileSync(input, markdown);
  const file = path.join(work, "minutes.bdtp");
  execFileSync(cli, ["convert", input, "-o", file]);
  const pages = Number(/Pages: (\d+)/.exec(execFileSync(cli, ["info", file], { encoding: "utf8" }))?.[1]);

  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='file.open']")]);
  const started = await page.evaluate(() => performance.now());
  await chooser.setFiles(file);
  const shownAt = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const check = () => {
          const painted = document.querySelector("[data-testid=canvas]")?.getAttribute("data-page-paints");
          const name = document.querySelector("[data-testid=doc-name]")?.textContent;
          if (painted && name === "minutes") {
            requestAnimationFrame(() => resolve(performance.now()));
          } else {
            requestAnimationFrame(check);
          }
        };
        check();
      }),
  );
  // The layout alone, once more with the engine's caches cleared.
  const layoutMs = await page.evaluate(() => {
    const core = (window as unknown as { brisle: { editor: { core: { invalidateLayout(): void; layoutNow(): number } } } })
      .brisle.editor.core;
    core.invalidateLayout();
    return core.layoutNow();
  });
  assert.ok(pages >= 100, `the long publication has ${pages} pages`);
  console.log(
    `[e2e-web] ${pages}-page publication: first page shown ${Math.round(shownAt - started)} ms after the file was chosen` +
      ` (its whole layout, caches cleared: ${Math.round(layoutMs)} ms)`,
  );
}

// A Word document made here with python's zipfile: two paragraphs, one
// bold run.
function makeDocx(file: string) {
  const script = String.raw`
import sys, zipfile
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
body = (f'<w:document {W}><w:body>'
  '<w:p><w:r><w:t xml:space="preserve">Dear members of the garden club,</w:t></w:r></w:p>'
  '<w:p><w:r><w:t xml:space="preserve">The </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>spring fair</w:t></w:r>'
  '<w:r><w:t xml:space="preserve"> opens on Saturday.</w:t></w:r></w:p>'
  '</w:body></w:document>')
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
  z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
  z.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
  z.writestr("word/document.xml", body)
`;
  execFileSync("python3", ["-c", script, file]);
}

interface DocRecord {
  pages: { id: string; items: { type: string; storyId?: string }[] }[];
  stories: Record<string, { frameIds: string[]; paragraphs: { runs: { text: string; props: { fontWeight?: number } }[] }[] }>;
}

function documentOf(page: Page): Promise<DocRecord> {
  return page.evaluate(
    () =>
      JSON.parse(
        (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson(),
      ) as DocRecord,
  );
}

function appState(page: Page) {
  return page.evaluate(
    () =>
      (
        window as unknown as {
          brisle: {
            editor: {
              state(): {
                dirty: boolean;
                suggestedName: string;
                undoLabel: string | null;
                app: { busy: string | null; toasts: { kind: string; text: string }[] };
              };
            };
          };
        }
      ).brisle.editor.state(),
  );
}

// Import File… with a Word document: its paragraphs land in one new text
// frame on the active page, as one undoable step.
async function placeWordDocument(page: Page) {
  const file = path.join(work, "letter.docx");
  makeDocx(file);
  const storiesBefore = Object.keys((await documentOf(page)).stories).length;
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("[data-command='insert.file']")]);
  await chooser.setFiles(file);
  await page.waitForFunction(() =>
    (window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core
      .documentJson()
      .includes("Dear members of the garden club,"),
  );
  const doc = await documentOf(page);
  assert.equal(Object.keys(doc.stories).length, storiesBefore + 1);
  const story = Object.values(doc.stories).find((s) => s.paragraphs[0]?.runs[0]?.text.startsWith("Dear members"))!;
  assert.deepEqual(
    story.paragraphs.map((paragraph) => paragraph.runs.map((run) => run.text).join("")),
    ["Dear members of the garden club,", "The spring fair opens on Saturday."],
  );
  assert.equal(story.paragraphs[1]!.runs.find((run) => run.text === "spring fair")?.props.fontWeight, 700);
  const frameId = story.frameIds[0];
  assert.ok(doc.pages[0]!.items.some((item) => item.type === "text" && (item as { id?: string }).id === frameId));
  const state = await appState(page);
  assert.equal(state.dirty, true);
  assert.equal(state.suggestedName, "Brief", "placing a file keeps the publication");
}

function dismissNotices(page: Page) {
  return page.evaluate(() => {
    const { core, state } = (
      window as unknown as {
        brisle: { editor: { core: { dismissNotification(id: number): void }; state(): { app: { toasts: { id: number }[] } } } };
      }
    ).brisle.editor;
    for (const toast of state().app.toasts) core.dismissNotification(toast.id);
  });
}

// Opens through the toolbar's Open…, answering Don't Save when the
// publication has unsaved changes.
async function openDiscarding(page: Page, file: string) {
  const dirty = (await appState(page)).dirty;
  const chooser = page.waitForEvent("filechooser");
  await page.click("[data-command='file.open']");
  if (dirty) await page.click(".dialog button:has-text(\"Don't Save\")");
  await (await chooser).setFiles(file);
}

// Drops files on the active page, `at` in page points.
async function dropFiles(page: Page, files: { name: string; type: string; text: string }[], at: { x: number; y: number }) {
  await page.evaluate(
    ({ files, at }) => {
      const transfer = new DataTransfer();
      for (const file of files) transfer.items.add(new File([file.text], file.name, { type: file.type }));
      const target = document.querySelector("[data-testid=canvas]")!;
      const box = target.getBoundingClientRect();
      const vp = JSON.parse(target.getAttribute("data-viewport")!) as { zoom: number; originX: number; originY: number };
      // Whole pixels: the browser truncates an event's fractional position.
      const point = {
        clientX: Math.round(box.left + vp.originX + at.x * vp.zoom),
        clientY: Math.round(box.top + vp.originY + at.y * vp.zoom),
      };
      target.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true, ...point }));
    },
    { files, at },
  );
}

// Dropped text files are placed one after another; a dropped publication is
// opened and the other dropped files are left out with a notice.
async function dropOnTheWorkspace(page: Page) {
  const stories = Object.keys((await documentOf(page)).stories).length;
  await dropFiles(
    page,
    [
      { name: "agenda.md", type: "text/markdown", text: "# Agenda\n\nWelcome." },
      { name: "notes.txt", type: "text/plain", text: "Bring a chair." },
    ],
    { x: 100, y: 120 },
  );
  await page.waitForFunction(
    (count) =>
      Object.keys(
        JSON.parse((window as unknown as { brisle: { editor: { core: { documentJson(): string } } } }).brisle.editor.core.documentJson())
          .stories,
      ).length === count,
    stories + 2,
  );
  // The second file lands 12 pt lower than the first, which starts at the drop.
  const placed = await documentOf(page);
  const ys = Object.values(placed.stories)
    .filter((story) => ["Agenda", "Bring a chair."].includes(story.paragraphs[0]?.runs[0]?.text ?? ""))
    .map((story) => placed.pages[0]!.items.find((item) => (item as { id?: string }).id === story.frameIds[0]) as unknown as { y: number })
    .map((frame) => frame.y)
    .sort((a, b) => a - b);
  assert.equal(ys.length, 2);
  assert.ok(Math.abs(ys[0]! - 120) <= 1, `dropped at ${ys[0]} (screen pixels round the point)`);
  assert.ok(Math.abs(ys[1]! - ys[0]! - 12) < 1e-9, ys.join(", "));

  const bytes = await page.evaluate(() =>
    Array.from(
      (window as unknown as { brisle: { editor: { core: { createPublicationFile(o: string): Uint8Array } } } }).brisle.editor.core.createPublicationFile(
        JSON.stringify({ title: "Dropped" }),
      ),
    ),
  );
  await dismissNotices(page);
  await page.evaluate(
    ({ bytes }) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(["Bring a chair."], "notes.txt", { type: "text/plain" }));
      transfer.items.add(new File([new Uint8Array(bytes)], "dropped.bdtp"));
      document.querySelector("[data-brisle-canvas]")!.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    { bytes },
  );
  await page.click(".dialog button:has-text(\"Don't Save\")");
  await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "dropped");
  await page.waitForSelector(".toast-info");
  assert.equal(
    await page.textContent(".toast-info"),
    "Opened “dropped.bdtp”. Only one publication can be opened at a time, so the other 1 dropped file(s) were ignored.",
  );
  assert.equal(Object.keys((await documentOf(page)).stories).length, 0);
}

// Publisher files go to the import worker, one worker per import: a file
// that is no Publisher file comes back as that error, and a real flyer as a
// new, unsaved publication with its pictures and its report. The busy
// indicator goes once the import has settled.
async function openThroughTheWorker(page: Page) {
  const workers: string[] = [];
  const onWorker = (worker: { url(): string }) => workers.push(worker.url());
  page.on("worker", onWorker);

  const junk = path.join(work, "notes.pub");
  fs.writeFileSync(junk, "not a compound file");
  await dismissNotices(page);
  await openDiscarding(page, junk);
  await page.waitForSelector(".toast-error");
  let state = await appState(page);
  assert.equal(state.app.busy, null);
  assert.equal(state.app.toasts.find((toast) => toast.kind === "error")?.text, "“notes.pub” isn't a Microsoft Publisher file.");
  assert.equal(state.suggestedName, "Brief", "a refused import leaves the publication");
  assert.equal(workers.filter((url) => url.endsWith("/assets/import-worker.js")).length, 1, workers.join(", "));

  const flyer = path.join(corpus, "pub", "aspose-halloween-flyer.pub");
  if (!fs.existsSync(flyer)) {
    console.log(`[e2e-web] no corpus at ${corpus}: no Publisher file is imported`);
  } else {
    await openDiscarding(page, flyer);
    const started = Date.now();
    await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "aspose-halloween-flyer •");
    await page.waitForFunction(
      () => !(window as unknown as { brisle: { editor: { state(): { app: { busy: string | null } } } } }).brisle.editor.state().app.busy,
    );
    console.log(`[e2e-web] Publisher flyer (300 KB) imported through the worker and laid out: ${Date.now() - started} ms`);
    state = await appState(page);
    assert.equal(state.dirty, true);
    assert.equal(workers.filter((url) => url.endsWith("/assets/import-worker.js")).length, 2, workers.join(", "));
    // The pictures' bytes crossed from the worker: a save would write them.
    const written = await page.evaluate(() => {
      const core = (
        window as unknown as {
          brisle: { editor: { core: { prepareSave(a: boolean, e: boolean): { bytes?: Uint8Array }; inspectFile(b: Uint8Array): string } } };
        }
      ).brisle.editor.core;
      const info = JSON.parse(core.inspectFile(core.prepareSave(true, false).bytes!)) as { pages: number; assets: number };
      return { pages: info.pages, assets: info.assets };
    });
    assert.deepEqual(written, { pages: 1, assets: 4 });
    // Dropped or approximated entries open the report.
    await page.waitForSelector("[data-testid=import-report]");
    const report = await page.evaluate(() =>
      [...document.querySelectorAll("[data-testid=import-report] li")].map((entry) => entry.getAttribute("data-code")),
    );
    assert.ok(report.length > 0, "the report lists what was dropped or approximated");
    await page.click("[data-testid=import-report] button:has-text('Copy Report')");
    await page.waitForSelector(".toast-success");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.startsWith("Import Report\nImported 1 page from “aspose-halloween-flyer.pub”.\n"), copied);
    for (const code of report) assert.ok(copied.includes(`[${code}]`), `${code} in ${copied}`);
    await page.click("[data-testid=import-report] button:has-text('Close')");
  }
  page.off("worker", onWorker);
}

// A publication set in Calibri, which is not built in, opens with Carlito
// in its place and says so.
async function reportSubstitutedFonts(page: Page, cli: string) {
  const input = path.join(work, "memo.md");
  fs.writeFileSync(input, "# Memo\n\nThe minutes follow.\n");
  const converted = path.join(work, "memo-plain.bdtp");
  execFileSync(cli, ["convert", input, "-o", converted]);
  const file = path.join(work, "memo.bdtp");
  execFileSync("python3", [
    "-c",
    String.raw`
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as source, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as target:
  for info in source.infolist():
    data = source.read(info.filename)
    if info.filename == "document.json":
      doc = json.loads(data)
      for style in doc["paragraphStyles"].values():
        style.setdefault("char", {})["fontFamily"] = "Calibri"
      data = json.dumps(doc).encode()
    target.writestr(info, data)
`,
    converted,
    file,
  ]);
  await dismissNotices(page);
  await openDiscarding(page, file);
  await page.waitForFunction(() => document.querySelector("[data-testid=doc-name]")?.textContent === "memo");
  await page.waitForFunction(() =>
    [...document.querySelectorAll(".toast-warning")].some((toast) => toast.textContent?.startsWith("Fonts substituted: ")),
  );
  const notice = (await appState(page)).app.toasts.find((toast) => toast.text.startsWith("Fonts substituted: "))!;
  assert.equal(notice.text, "Fonts substituted: Calibri → Carlito");
  assert.equal(await page.textContent("[data-testid=font-status]"), "Substituted fonts: 1");
  assert.equal(
    await page.getAttribute("[data-testid=font-status]", "title"),
    "Not installed, drawn with another font (screen and PDF):\nCalibri → Carlito",
  );
}

const server = await serve(bundle);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: chromiumArgs() });
const failures: string[] = [];

try {
  const context = await browser.newContext({ acceptDownloads: true, permissions: ["clipboard-read", "clipboard-write"] });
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
  // The page is fitted to the window 60 ms after it arrives, and painted.
  const fitted = await waitForFit(page);
  assert.equal(fitted.tag, "CANVAS");
  assert.ok(Math.abs(fitted.width - 419.53 * fitted.zoom) <= 1, JSON.stringify(fitted));
  assert.ok(Math.abs(fitted.height - 595.28 * fitted.zoom) <= 1, JSON.stringify(fitted));
  // Page navigation goes spread by spread: page 1 alone, then pages 2 and 3.
  assert.equal(await page.textContent("[data-testid=page-number]"), "Page 1 of 3");
  await page.click("[data-testid=page-next]");
  await page.waitForFunction(
    () =>
      (window as unknown as { brisle: { editor: { state(): { visiblePages: number[] } } } }).brisle.editor.state().visiblePages
        .length === 2,
  );
  assert.equal(await page.textContent("[data-testid=page-number]"), "Page 2 of 3");
  assert.ok(await page.isDisabled("[data-testid=page-next]"));
  await page.click("[data-testid=page-prev]");
  await page.waitForFunction(
    () =>
      (window as unknown as { brisle: { editor: { state(): { visiblePages: number[] } } } }).brisle.editor.state().visiblePages
        .length === 1,
  );
  // Thumbnails of every page arrive in the background.
  await page.waitForFunction(
    () => document.querySelectorAll("[data-testid=thumbnail] img[src^='data:image/png']").length === 3,
  );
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

  // A publication in another language brings its hyphenation patterns.
  const german = path.join(work, "Brief.bdtp");
  const germanBytes = await page.evaluate(() => {
    const core = (window as unknown as { brisle: { editor: { core: { createPublicationFile(o: string): Uint8Array } } } })
      .brisle.editor.core;
    return Array.from(core.createPublicationFile(JSON.stringify({ locale: "de-DE" })));
  });
  fs.writeFileSync(german, Buffer.from(germanBytes));
  const patterns = page.waitForRequest((request) => request.url().endsWith("/hyphenation/de.bhyp"));
  await openFile(page, german, "Brief");
  await patterns;

  await placeWordDocument(page);
  await openThroughTheWorker(page);
  await dropOnTheWorkspace(page);

  if (cli) {
    await reportSubstitutedFonts(page, cli);
    await comparePaintedPage(page, cli);
    await timeLongPublication(page, cli);
  } else {
    console.log("[e2e-web] no brisle-cli: the painted page is not compared with the PNG export");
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
