// The document import run against the real core (built beside these tests
// in the WebAssembly build tree, or in BRISLE_CORE_DIR) and a worker that
// the test drives by hand; then the import flow with its font check.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import { FileFlows } from "../../shell/src/app/file_flows.js";
import type { CoreModule, EditorCore, ImportRunCore } from "../../shell/src/core/core_api.js";
import { runDocumentImport, WORKER_START_FAILED, type WorkerLike } from "../../shell/src/import/document_import.js";
import type { Platform } from "../../shell/src/platform/platform.js";

const coreDir =
  process.env.BRISLE_CORE_DIR ?? path.join(path.dirname(fileURLToPath(import.meta.url)), "../../web/core");
const haveCore = fs.existsSync(path.join(coreDir, "brisle-core.wasm"));

let loaded: Promise<CoreModule> | null = null;
function coreModule(): Promise<CoreModule> {
  loaded ??= (async () => {
    const factory = (
      (await import(pathToFileURL(path.join(coreDir, "brisle-core.js")).href)) as {
        default: (options: { wasmBinary: Uint8Array }) => Promise<CoreModule>;
      }
    ).default;
    return factory({ wasmBinary: fs.readFileSync(path.join(coreDir, "brisle-core.wasm")) });
  })();
  return loaded;
}

class HandWorker implements WorkerLike {
  onmessage: ((event: MessageEvent<unknown>) => void) | null = null;
  onmessageerror: ((event: MessageEvent<unknown>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  posted: { message: unknown; transfer: Transferable[] }[] = [];
  terminated = false;
  postMessage(message: unknown, transfer: Transferable[]) {
    this.posted.push({ message, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  send(data: unknown) {
    this.onmessage?.({ data } as MessageEvent<unknown>);
  }
  fail(message: string) {
    this.onerror?.({ message, preventDefault() {} } as unknown as ErrorEvent);
  }
}

interface Setup {
  core: EditorCore;
  runCore: ImportRunCore;
  mainThreadRuns: () => number;
}

// An editor with an import of "a.pub" begun; the run's view of the core
// counts the main-thread opens.
async function begin(): Promise<Setup> {
  const module = await coreModule();
  const core = new module.EditorCore();
  assert.match(core.createEditor("{}"), /"ok":true/);
  assert.ok(core.beginDocumentImport("import.pub", "a.pub"));
  let runs = 0;
  const runCore: ImportRunCore = {
    importServedByWorker: (id) => core.importServedByWorker(id),
    importWorkerReady: () => core.importWorkerReady(),
    importDone: (result) => core.importDone(result),
    importFailed: (name, message, kind) => core.importFailed(name, message, kind),
    importTimedOut: () => core.importTimedOut(),
    cancelImport: () => core.cancelImport(),
    importUndeliverable: () => core.importUndeliverable(),
    importWorkerFailed: (message) => core.importWorkerFailed(message),
    importOnMainThread: (bytes) => {
      runs++;
      return core.importOnMainThread(bytes);
    },
    importState: () => core.importState(),
  };
  return { core, runCore, mainThreadRuns: () => runs };
}

function taken(core: EditorCore) {
  return JSON.parse(core.takeDocumentImport()) as { ok: boolean; error?: string };
}

const bytes = new Uint8Array([1, 2, 3, 4]);
const immediately = () => Promise.resolve();

test("failures reach the user with the message of their kind, and the worker ends", { skip: !haveCore }, async () => {
  const cases: { name: string; act: (worker: HandWorker) => void; timeoutMs?: number; message: string }[] = [
    {
      name: "time limit",
      act: (worker) => worker.send({ type: "ready" }),
      timeoutMs: 5,
      message: "Importing “a.pub” took too long and was stopped.",
    },
    {
      name: "damaged file",
      act: (worker) => worker.send({ type: "error", error: { name: "PubFormatError", message: "x", kind: "damaged" } }),
      message: "“a.pub” is a Publisher file, but it is damaged and could not be opened.",
    },
    {
      name: "worker stopped after ready",
      act: (worker) => {
        worker.send({ type: "ready" });
        worker.fail("out of memory");
      },
      message: "Importing “a.pub” stopped unexpectedly (the file may be too large or damaged).",
    },
    {
      name: "result that cannot be read",
      act: (worker) => worker.send({ type: "done", result: { doc: "{not json", assets: {}, report: "{}", inlineObjects: "[]" } }),
      message: "Importing “a.pub” stopped unexpectedly (the file may be too large or damaged).",
    },
  ];
  for (const c of cases) {
    const { core, runCore, mainThreadRuns } = await begin();
    const worker = new HandWorker();
    const run = runDocumentImport(runCore, "import.pub", bytes, "a.pub", {
      createWorker: () => worker,
      ...(c.timeoutMs !== undefined ? { timeoutMs: c.timeoutMs } : {}),
    });
    c.act(worker);
    // A late answer changes nothing.
    const result = await run.result;
    worker.send({ type: "done", result: { doc: "{}", assets: {}, report: "{}", inlineObjects: "[]" } });
    assert.equal(result, "rejected", c.name);
    assert.ok(worker.terminated, c.name);
    assert.equal(mainThreadRuns(), 0, c.name);
    assert.deepEqual(taken(core), { ok: false, error: c.message }, c.name);
    assert.equal(JSON.parse(core.appState()).busy, null, c.name);
  }
});

test("the bytes go to the worker as a transferred copy and its result opens the publication", { skip: !haveCore }, async () => {
  const { core, runCore } = await begin();
  const worker = new HandWorker();
  const run = runDocumentImport(runCore, "import.pub", bytes, "a.pub", { createWorker: () => worker });
  const { message, transfer } = worker.posted[0]! as { message: { type: string; importer: string; fileName: string; bytes: Uint8Array }; transfer: Transferable[] };
  assert.deepEqual([message.type, message.importer, message.fileName], ["import", "import.pub", "a.pub"]);
  assert.notEqual(message.bytes, bytes);
  assert.deepEqual(Array.from(message.bytes), [1, 2, 3, 4]);
  assert.deepEqual(transfer, [message.bytes.buffer]);

  const doc = JSON.parse(core.documentJson()) as { id: string };
  worker.send({ type: "ready" });
  worker.send({
    type: "done",
    result: {
      doc: JSON.stringify({ ...doc, id: "doc_imported0001" }),
      assets: {},
      report: JSON.stringify({ source: { fileName: "a.pub", publisherVersion: "2007" }, entries: [] }),
      inlineObjects: "[]",
    },
  });
  assert.equal(await run.result, "resolved");
  assert.deepEqual(taken(core), { ok: true });
  assert.equal(JSON.parse(core.appState()).busy, "Laying out “a.pub”…");
  core.completeDocumentImport();
  const state = JSON.parse(core.state()) as { docId: string; dirty: boolean; suggestedName: string; app: { busy: null; toasts: { text: string }[] } };
  assert.equal(state.docId, "doc_imported0001");
  assert.equal(state.dirty, true);
  assert.equal(state.suggestedName, "a");
  assert.equal(state.app.busy, null);
  assert.equal(state.app.toasts.at(-1)?.text, "Imported 1 page from “a.pub”.");
});

test("a worker that fails before it is ready, or cannot be made, leaves the import to this thread", { skip: !haveCore }, async () => {
  const logged: string[] = [];
  const early = await begin();
  const worker = new HandWorker();
  const run = runDocumentImport(early.runCore, "import.pub", bytes, "a.pub", {
    createWorker: () => worker,
    nextFrame: immediately,
    log: (line) => logged.push(line),
  });
  worker.fail("SyntaxError");
  await run.result;
  assert.ok(worker.terminated);
  assert.deepEqual(logged, [WORKER_START_FAILED]);
  assert.equal(early.mainThreadRuns(), 1);
  assert.notEqual(early.core.importState(), "pending");

  const none = await begin();
  const fallback = runDocumentImport(none.runCore, "import.pub", bytes, "a.pub", {
    createWorker: () => {
      throw new Error("workers are not allowed");
    },
    nextFrame: immediately,
  });
  await fallback.result;
  assert.equal(none.mainThreadRuns(), 1);
});

test("cancelling while this thread waits for its frame opens nothing", { skip: !haveCore }, async () => {
  const { core, runCore, mainThreadRuns } = await begin();
  let frame!: () => void;
  const run = runDocumentImport(runCore, "import.pub", bytes, "a.pub", {
    worker: false,
    nextFrame: () => new Promise<void>((resolve) => (frame = resolve)),
  });
  run.cancel();
  frame();
  assert.equal(await run.result, "rejected");
  await new Promise((resolve) => setTimeout(resolve, 0));
  assert.equal(mainThreadRuns(), 0);
  assert.deepEqual(taken(core), { ok: false, error: "Import of “a.pub” was cancelled." });
});

const fontsDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../web-editor/fonts");
const haveFonts = fs.existsSync(path.join(fontsDir, "Carlito-Regular.ttf"));

test("the import asks for installed fonts in two rounds and reports what is still substituted", { skip: !haveCore || !haveFonts }, async () => {
  const cases = [
    // Calibri's own file holds only Carlito here, so Calibri stays substituted.
    { installed: [{ family: "Calibri", path: "/fonts/calibri.ttf" }, { family: "Carlito", path: "/fonts/carlito.ttf" }], read: ["/fonts/calibri.ttf"] },
    // Not installed: the first installed substitute is read in the second round.
    { installed: [{ family: "Carlito", path: "/fonts/carlito.ttf" }], read: ["/fonts/carlito.ttf"] },
  ];
  for (const c of cases) {
    const module = await coreModule();
    const core = new module.EditorCore();
    assert.ok(core.startTypesetting());
    core.addFontFile("NotoSans-Regular.ttf", new Uint8Array(fs.readFileSync(path.join(fontsDir, "NotoSans-Regular.ttf"))));
    core.registerBundledFonts();
    assert.match(core.createEditor("{}"), /"ok":true/);
    const doc = JSON.parse(core.documentJson()) as Record<string, unknown>;
    const story = {
      id: "story_minutes00001",
      frameIds: [],
      paragraphs: [{ styleId: null, props: {}, runs: [{ text: "Minutes", styleId: null, props: { fontFamily: "Calibri" } }] }],
    };
    const worker = new HandWorker();
    worker.postMessage = () => {
      worker.send({ type: "ready" });
      worker.send({
        type: "done",
        result: {
          doc: JSON.stringify({ ...doc, stories: { [story.id]: story } }),
          assets: {},
          report: JSON.stringify({ source: { fileName: "memo.pub", publisherVersion: null }, entries: [] }),
          inlineObjects: "[]",
        },
      });
    };
    const read: string[] = [];
    const platform = {
      kind: "host",
      loadSystemFont: async (fontPath: string) => {
        read.push(fontPath);
        return new Uint8Array(fs.readFileSync(path.join(fontsDir, "Carlito-Regular.ttf")));
      },
    } as unknown as Platform;
    const flows = new FileFlows({
      core,
      platform,
      systemFonts: async () => c.installed,
      createImportWorker: () => worker,
    });
    assert.ok(await flows.importDocument({ name: "memo.pub", path: null, bytes }, "import.pub"));
    assert.deepEqual(read, c.read);
    const state = JSON.parse(core.state()) as {
      app: { busy: null; dialog: { id: string } | null; importReport: { entries: { code: string; message: string }[] } };
    };
    assert.equal(state.app.busy, null);
    assert.equal(state.app.dialog?.id, "importReport");
    assert.deepEqual(state.app.importReport.entries.map((entry) => [entry.code, entry.message]), [
      ["font.substituted.Calibri", "Calibri isn't installed; Carlito is used instead, so lines and pages may break differently."],
    ]);
  }
});
