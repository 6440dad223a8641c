// Running a document import: in the import worker when it serves the
// importer, else (or when no worker can be had, or it fails before it is
// ready) on this thread between two frames. The core's run decides how the
// import settles — exactly once, on the first of done, error, the time
// limit, cancel or a worker failure; this side only keeps the time, moves
// the bytes and ends the worker.

import type { ImportRunCore } from "../core/core_api.js";
import { DEFAULT_IMPORT_TIMEOUT_MS, type WorkerMessage } from "./worker_protocol.js";

// What the runner needs of a Worker; tests hand in their own.
export interface WorkerLike {
  onmessage: ((event: MessageEvent<unknown>) => void) | null;
  onmessageerror: ((event: MessageEvent<unknown>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  postMessage(message: unknown, transfer: Transferable[]): void;
  terminate(): void;
}

export interface DocumentImportOptions {
  timeoutMs?: number;
  // false forces this thread.
  worker?: boolean;
  // Throws, or gives null, when no worker can be had.
  createWorker?: (() => WorkerLike | null) | undefined;
  // Resolves after the busy indicator had a chance to paint.
  nextFrame?: () => Promise<void>;
  log?: (message: string) => void;
}

export type ImportState = "resolved" | "rejected";

export interface DocumentImportHandle {
  // Settles when the core's run has; the outcome stays in the core.
  result: Promise<ImportState>;
  cancel(): void;
}

export const WORKER_START_FAILED = "[brisle] import worker failed to start; importing on the main thread";

export function animationFrameAndTick(): Promise<void> {
  return new Promise((resolve) => {
    const tick = () => setTimeout(resolve, 0);
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(tick);
    else tick();
  });
}

function messageOf(data: unknown): WorkerMessage | null {
  if (typeof data !== "object" || data === null) return null;
  const type = (data as { type?: unknown }).type;
  return type === "ready" || type === "done" || type === "error" ? (data as WorkerMessage) : null;
}

export function runDocumentImport(
  core: ImportRunCore,
  importerId: string,
  bytes: Uint8Array,
  fileName: string,
  options: DocumentImportOptions = {},
): DocumentImportHandle {
  const nextFrame = options.nextFrame ?? animationFrameAndTick;
  const log = options.log ?? ((message: string) => console.warn(message));
  let settle!: (state: ImportState) => void;
  const result = new Promise<ImportState>((resolve) => (settle = resolve));
  let worker: WorkerLike | null = null;
  let finished = false;

  const endWorker = () => {
    if (!worker) return;
    worker.onmessage = worker.onmessageerror = worker.onerror = null;
    worker.terminate();
    worker = null;
  };
  const finish = () => {
    if (finished) return;
    finished = true;
    clearTimeout(timer);
    endWorker();
    settle(core.importState() === "resolved" ? "resolved" : "rejected");
  };
  // Every event goes to the run first; once it has settled, this side ends.
  const after = (_event: unknown) => {
    if (core.importState() !== "pending") finish();
  };
  const timer = setTimeout(() => after(core.importTimedOut()), options.timeoutMs ?? DEFAULT_IMPORT_TIMEOUT_MS);

  const onThisThread = async () => {
    endWorker();
    await nextFrame();
    // Cancelled or timed out meanwhile: the file is not opened at all.
    if (finished) return;
    after(core.importOnMainThread(bytes));
  };

  const useWorker = options.worker !== false && options.createWorker && core.importServedByWorker(importerId);
  if (useWorker) {
    try {
      worker = options.createWorker!() ?? null;
    } catch {
      worker = null;
    }
  }
  if (!worker) {
    void onThisThread();
  } else {
    worker.onmessage = (event) => {
      const message = messageOf(event.data);
      if (!message) return;
      if (message.type === "ready") core.importWorkerReady();
      else if (message.type === "done") after(core.importDone(message.result));
      else {
        const error = message.error ?? { name: "Error", message: "", kind: "" };
        after(core.importFailed(String(error.name ?? "Error"), String(error.message ?? ""), String(error.kind ?? "")));
      }
    };
    worker.onmessageerror = () => after(core.importUndeliverable());
    worker.onerror = (event) => {
      event.preventDefault?.();
      if (core.importWorkerFailed(event.message ?? "") === "main") {
        log(WORKER_START_FAILED);
        void onThisThread();
      } else {
        after(true);
      }
    };
    // The caller keeps its bytes; the copy's buffer goes to the worker.
    const copy = bytes.slice();
    worker.postMessage({ type: "import", importer: importerId, bytes: copy, fileName }, [copy.buffer]);
  }
  return { result, cancel: () => after(core.cancelImport()) };
}
