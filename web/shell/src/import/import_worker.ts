// The import worker: loads its own instance of the core beside this script,
// says "ready", and answers the one "import" request it gets with "done"
// (the asset buffers transferred) or "error". A core that cannot load ends
// the script with an error, which the editor takes as a worker that failed
// to start.

import { textBridge } from "../core/text_bridge.js";
import type { ImportWorkerModule } from "../core/core_api.js";
import type { ImportRequest, WorkerMessage } from "./worker_protocol.js";

interface WorkerScope {
  onmessage: ((event: MessageEvent<unknown>) => void) | null;
  postMessage(message: WorkerMessage, transfer?: Transferable[]): void;
}

const scope = globalThis as unknown as WorkerScope;
let core: InstanceType<ImportWorkerModule["ImportWorkerCore"]> | null = null;
let request: ImportRequest | null = null;

function isRequest(data: unknown): data is ImportRequest {
  const message = data as Partial<ImportRequest> | null;
  return (
    typeof message === "object" &&
    message !== null &&
    message.type === "import" &&
    typeof message.importer === "string" &&
    typeof message.fileName === "string" &&
    message.bytes instanceof Uint8Array
  );
}

function serve() {
  if (!core || !request) return;
  const { importer, bytes, fileName } = request;
  request = null;
  const reply = core.importDocument(importer, bytes, fileName);
  const transfer = reply.type === "done" ? Object.values(reply.result.assets).map((asset) => asset.buffer) : [];
  scope.postMessage(reply, transfer);
}

// Set before anything is awaited, so the request cannot arrive unheard.
scope.onmessage = (event) => {
  if (!isRequest(event.data)) return;
  request = event.data;
  serve();
};

async function load() {
  const coreUrl = new URL("./brisle-core.js", import.meta.url).href;
  const factory = ((await import(/* @vite-ignore */ coreUrl)) as { default: () => Promise<ImportWorkerModule> })
    .default;
  const module = await factory();
  core = new module.ImportWorkerCore();
  core.setTextBridge(textBridge);
  scope.postMessage({ type: "ready" });
  serve();
}

load().catch((error: unknown) => {
  // Thrown outside the promise, so the editor sees the worker's error event.
  setTimeout(() => {
    throw error instanceof Error ? error : new Error(String(error));
  });
});
