// The messages between the editor and the import worker ("brisle-import").
// The worker holds its own instance of the core and answers one "import"
// request; byte buffers travel transferred, not copied.

export const IMPORT_WORKER_NAME = "brisle-import";
export const DEFAULT_IMPORT_TIMEOUT_MS = 60_000;

export interface ImportRequest {
  type: "import";
  importer: string;
  bytes: Uint8Array;
  fileName: string;
}

// The document import result as it crosses: the publication, the report and
// the inline objects as JSON text, each asset's bytes on their own.
export interface TransferredResult {
  doc: string;
  assets: Record<string, Uint8Array>;
  report: string;
  inlineObjects: string;
}

export interface WorkerFailure {
  name: string;
  message: string;
  kind: string;
}

export type WorkerMessage =
  | { type: "ready" }
  | { type: "done"; result: TransferredResult }
  | { type: "error"; error: WorkerFailure };
