// The embind API of the editor core (web/core/src/core_api.cpp). Records
// cross as JSON text and file bytes as Uint8Array; nothing here computes
// anything the core knows.

import type { TransferredResult, WorkerMessage } from "../import/worker_protocol.js";
import type { PageCommands } from "../render/command_replay.js";
import type { InterfaceApi } from "./interface_api.js";

// The part of the core that a document import run reaches.
export interface ImportRunCore {
  importServedByWorker(importerId: string): boolean;
  importWorkerReady(): void;
  importDone(result: TransferredResult): boolean;
  importFailed(name: string, message: string, kind: string): boolean;
  importTimedOut(): boolean;
  cancelImport(): boolean;
  importUndeliverable(): boolean;
  importWorkerFailed(message: string): "main" | "settled";
  importOnMainThread(bytes: Uint8Array): boolean;
  importState(): "none" | "pending" | "resolved" | "rejected";
}

export interface EditorCore extends ImportRunCore {
  setTextBridge(bridge: object): void;
  setHyphenationFetcher(fetcher: (key: string) => void): void;
  deliverHyphenation(key: string, bytes: Uint8Array | undefined, error: string): void;
  loadHyphenation(tagsJson: string, done: (resultJson: string) => void): void;
  prepareLanguages(done: (resultJson: string) => void): void;
  startTypesetting(): boolean;
  hasFonts(): boolean;
  bundledFonts(): string;
  addFontFile(file: string, bytes: Uint8Array): void;
  noteFontFailure(file: string, reason: string): void;
  registerBundledFonts(): string;
  registerSystemFont(bytes: Uint8Array): string;
  createEditor(optionsJson: string): string;
  subscribe(listener: () => void): void;
  state(): string;
  documentJson(): string;
  registerCommand(
    recordJson: string,
    run: (argumentJson: string) => unknown,
    isEnabled: (() => boolean) | undefined,
  ): void;
  unregisterCommand(id: string): void;
  execute(id: string, argumentJson: string): boolean;
  openFile(name: string, pathJson: string, bytes: Uint8Array, handleJson: string): string;
  prepareSave(saveAs: boolean, embedFonts: boolean): SaveRequest;
  completeSave(writtenJson: string): void;
  failSave(message: string): void;
  writeDocument(): Uint8Array;
  // A registered exporter's file ("pdf", "svg"): options as JSON text.
  exportWith(
    exporterId: string,
    optionsJson: string,
  ): { bytes: Uint8Array; extension: string; mimeType: string } | { error: string };
  newDocument(optionsJson: string): void;
  createPublicationFile(optionsJson: string): Uint8Array;
  inspectFile(bytes: Uint8Array): string;
  pageCommands(pageIndex: number, scale: number, placeholders: boolean): PageCommands | null;
  thumbnailCommands(pageIndex: number, maxWidth: number, maxHeight: number): PageCommands | null;
  resetPaintCaches(): void;
  refreshThumbnails(): string;
  thumbnailRendered(pageIndex: number): void;
  fitToWindow(width: number, height: number): number;
  layoutNow(): number;
  setView(partialJson: string): void;
  setActivePage(index: number): void;
  setTool(id: string): void;
  undo(): boolean;
  redo(): boolean;
  invalidateLayout(): void;
  documentLanguages(): string;
  notify(text: string, kind: string, durationMs: number): string;
  dismissNotification(id: number): void;
  takeNotifications(): string;
  updateAppState(partialJson: string): void;
  appState(): string;
  refusedWhileBusy(): boolean;
  importPluginLoaded(): boolean;
  placeFile(name: string, mimeType: string, bytes: Uint8Array, pointJson: string): boolean;
  isPublicationFile(name: string, mimeType: string): boolean;
  importReportText(): string;
  openFilters(): string;
  placeFilters(): string;
  beginDocumentImport(importerId: string, fileName: string): boolean;
  takeDocumentImport(): string;
  completeDocumentImport(): void;
  systemFontsToLoad(round: "named" | "substitutes", installedJson: string, target: "import" | "current"): string;
  registerSystemFontFile(path: string, bytes: Uint8Array): string;
  finishFontCheck(loaded: boolean): void;
}

// The import worker's instance of the core.
export interface ImportWorkerModule {
  ImportWorkerCore: new () => {
    setTextBridge(bridge: object): void;
    serves(importerId: string): boolean;
    importDocument(importerId: string, bytes: Uint8Array, fileName: string): WorkerMessage;
  };
}

export interface CoreModule extends InterfaceApi {
  EditorCore: new () => EditorCore;
}

export type CoreFactory = (options?: {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}) => Promise<CoreModule>;

export interface SaveRequest {
  bytes?: Uint8Array;
  suggestedName?: string;
  filters?: string;
  target?: string;
  mimeType?: string;
  error?: string;
}

export interface BundledFont {
  file: string;
  family: string;
  weight: number;
  style: "normal" | "italic";
}

export interface Notice {
  id: number;
  kind: "info" | "success" | "warning" | "error";
  text: string;
  durationMs: number;
}

export interface CommandState {
  id: string;
  label: string;
  shortcut: string[];
  category: string;
  enabled: boolean;
  checked: boolean | null;
}

export interface PageState {
  id: string;
  width: number;
  height: number;
}

export interface Toast {
  id: number;
  kind: Notice["kind"];
  text: string;
}

export interface SaveTarget {
  name: string;
  path: string | null;
  handle: number | null;
}

export interface AppStateRecord {
  dialog: { id: string; props?: unknown } | null;
  ribbonTab: string;
  backstage: boolean;
  backstagePage: string;
  palette: boolean;
  toasts: Toast[];
  saveTarget: SaveTarget | null;
  untitledName: string | null;
  importReport: ImportReportRecord | null;
  busy: string | null;
  fontSubstitutions?: { docId: string; entries: { requested: string; family: string; chars: number }[] };
  recent: string[];
  boot: { stage: string; progress: number; error?: string } | null;
  integrations: Record<string, "ok" | "placeholder">;
  cursor: string | null;
}

export interface EditorState {
  version: number;
  docId: string;
  title: string;
  dirty: boolean;
  canUndo: boolean;
  canRedo: boolean;
  undoLabel: string | null;
  redoLabel: string | null;
  filePath: string | null;
  suggestedName: string;
  pages: PageState[];
  // Indexes of the pages shown together with the active page.
  visiblePages: number[];
  view: Record<string, unknown> & { zoom: number; activePage: number };
  selection: { itemIds: string[]; text: unknown };
  tool: string;
  commands: CommandState[];
  app: AppStateRecord;
  // The open publication's units (web/core/src/settings_api.cpp).
  publicationUnits?: string;
}

export interface OpenOutcome {
  outcome?: "opened" | "refused" | "busy" | "import";
  importerId?: string;
  warnings?: string[];
  error?: string;
}

export interface ReportEntryRecord {
  severity: "dropped" | "approx" | "info";
  code: string;
  message: string;
  pages: number[];
  count: number;
}

export interface ImportReportRecord {
  docId: string;
  source: { fileName: string; publisherVersion: string | null };
  entries: ReportEntryRecord[];
}
