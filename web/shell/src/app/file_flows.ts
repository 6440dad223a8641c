// Save, Save As, Open, Import File… and the document imports: the core
// decides what is written, the suggested name, the target, the importer and
// what the editor remembers; this side only moves the bytes through the
// platform, runs the import worker, reads the installed fonts the core asks
// for, and keeps the browser's file handles, which cannot cross into the
// core, under small integer tokens.

import type { EditorCore, OpenOutcome, SaveTarget } from "../core/core_api.js";
import { animationFrameAndTick, runDocumentImport, type WorkerLike } from "../import/document_import.js";
import type { FileFilter, OpenedFile, Platform, SystemFont } from "../platform/platform.js";
import { fileNameOf } from "../platform/platform.js";
import { t } from "../texts/texts.js";

export interface FileFlowsOptions {
  core: EditorCore;
  platform: Platform;
  // Asks about unsaved changes; resolves false to stop.
  confirmDiscard?: () => Promise<boolean>;
  refreshRecent?: () => Promise<void>;
  embedFonts?: () => boolean;
  // The installed fonts the font check may load: empty outside the host or
  // with the setting off.
  systemFonts?: () => Promise<SystemFont[]>;
  // The import worker, or null when none can be had.
  createImportWorker?: () => WorkerLike | null;
  importTimeoutMs?: number;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export class FileFlows {
  private readonly handles = new Map<number, unknown>();
  private nextHandle = 1;
  private cancelRun: (() => void) | null = null;

  constructor(private readonly options: FileFlowsOptions) {}

  private token(handle: unknown): number | null {
    if (handle === undefined || handle === null) return null;
    const token = this.nextHandle++;
    this.handles.set(token, handle);
    return token;
  }

  private async remember(path: string): Promise<void> {
    try {
      await this.options.platform.addRecentFile(path);
    } catch {
      // The recent-files list is a convenience; a failure changes nothing.
    }
    await this.options.refreshRecent?.();
  }

  // Save (saveAs false) or Save As; true when the file was written.
  async saveDocument(saveAs: boolean): Promise<boolean> {
    const { core, platform } = this.options;
    try {
      const request = core.prepareSave(saveAs, this.options.embedFonts?.() ?? true);
      if (request.error !== undefined || !request.bytes) {
        throw new Error(request.error ?? t("toast.nothingToSave"));
      }
      const target = JSON.parse(request.target ?? "null") as SaveTarget | null;
      const written = await platform.saveFile(request.bytes, {
        suggestedName: request.suggestedName ?? t("app.untitledFile"),
        filters: JSON.parse(request.filters ?? "[]") as FileFilter[],
        target: target
          ? {
              name: target.name,
              path: target.path,
              handle: target.handle !== null ? this.handles.get(target.handle) : undefined,
            }
          : null,
        mimeType: request.mimeType ?? "application/octet-stream",
      });
      if (!written) return false;
      core.completeSave(
        JSON.stringify({ name: written.name, path: written.path, handle: this.token(written.handle) }),
      );
      await this.remember(written.path ?? written.name);
      return true;
    } catch (error) {
      core.failSave(messageOf(error));
      return false;
    }
  }

  // The Open flow for a file the platform produced.
  async openFile(file: OpenedFile): Promise<boolean> {
    const { core } = this.options;
    const result = JSON.parse(
      core.openFile(
        file.name,
        JSON.stringify(file.path),
        file.bytes,
        JSON.stringify(this.token(file.handle)),
      ),
    ) as OpenOutcome;
    if (result.error !== undefined) {
      core.notify(t("toast.openFailed", { name: file.name, error: result.error }), "error", 0);
      return false;
    }
    if (result.outcome === "import" && result.importerId) return this.importDocument(file, result.importerId);
    if (result.outcome !== "opened") return false;
    void this.checkFonts();
    await this.remember(file.path ?? file.name);
    return true;
  }

  // A foreign file opened as a new publication by a document importer.
  async importDocument(file: OpenedFile, importerId: string): Promise<boolean> {
    const { core } = this.options;
    if (!core.beginDocumentImport(importerId, file.name)) return false;
    const run = runDocumentImport(core, importerId, file.bytes, file.name, {
      createWorker: this.options.createImportWorker,
      ...(this.options.importTimeoutMs !== undefined ? { timeoutMs: this.options.importTimeoutMs } : {}),
    });
    this.cancelRun = run.cancel;
    try {
      await run.result;
    } finally {
      this.cancelRun = null;
    }
    const taken = JSON.parse(core.takeDocumentImport()) as { ok: boolean };
    if (!taken.ok) return false;
    try {
      await this.loadSystemFonts("import");
    } finally {
      // "Laying out…" is painted before the layout holds the thread.
      await animationFrameAndTick();
      core.completeDocumentImport();
    }
    return true;
  }

  // The Cancel button of the busy indicator.
  cancelImport(): void {
    this.cancelRun?.();
  }

  get importRunning(): boolean {
    return this.cancelRun !== null;
  }

  // Reads the installed fonts the core asks for, in its two rounds; true
  // when any was registered.
  private async loadSystemFonts(target: "import" | "current"): Promise<boolean> {
    const { core, platform } = this.options;
    if (!core.hasFonts() || !this.options.systemFonts) return false;
    const installed = (await this.options.systemFonts()).map((font) => ({ family: font.family, path: font.path }));
    if (installed.length === 0) return false;
    let loaded = false;
    for (const round of ["named", "substitutes"] as const) {
      const paths = JSON.parse(core.systemFontsToLoad(round, JSON.stringify(installed), target)) as string[];
      for (const path of paths) {
        try {
          const registered = JSON.parse(core.registerSystemFontFile(path, await platform.loadSystemFont(path))) as {
            error?: string;
          };
          if (registered.error === undefined) loaded = true;
        } catch (error) {
          console.warn(`[brisle] could not read the system font ${path}`, error);
        }
      }
    }
    return loaded;
  }

  // The font check after a publication was opened; not awaited by the Open
  // flow.
  async checkFonts(): Promise<void> {
    const { core } = this.options;
    if (!core.hasFonts()) return;
    let loaded = false;
    try {
      loaded = await this.loadSystemFonts("current");
    } finally {
      core.finishFontCheck(loaded);
    }
  }

  // Import File…: any supported file, placed into the current publication.
  async placeWithDialog(): Promise<boolean> {
    const { core, platform } = this.options;
    if (core.refusedWhileBusy()) return false;
    let file: OpenedFile | null;
    try {
      file = await platform.openFile({ filters: JSON.parse(core.placeFilters()) as FileFilter[] });
    } catch (error) {
      core.notify(messageOf(error), "error", 0);
      return false;
    }
    return file ? this.placeFile(file) : false;
  }

  // Files dropped on the workspace: the first publication among them is
  // opened (after the unsaved-changes question) and the rest ignored with a
  // notice; otherwise each file is placed, each further one 12 pt right and
  // down from the one before.
  async dropFiles(files: { file: OpenedFile; mimeType: string }[], point?: { x: number; y: number }): Promise<void> {
    const { core } = this.options;
    if (files.length === 0 || core.refusedWhileBusy()) return;
    const publication = files.find(({ file, mimeType }) => core.isPublicationFile(file.name, mimeType));
    if (publication) {
      if (this.options.confirmDiscard && !(await this.options.confirmDiscard())) return;
      const opened = await this.openFile(publication.file);
      if (opened && files.length > 1) {
        core.notify(
          t("toast.dropOneDocument", { name: publication.file.name, n: files.length - 1 }),
          "info",
          0,
        );
      }
      return;
    }
    files.forEach(({ file, mimeType }, index) => {
      this.placeFile(file, point ? { x: point.x + 12 * index, y: point.y + 12 * index } : undefined, mimeType);
    });
  }

  placeFile(file: OpenedFile, point?: { x: number; y: number }, mimeType = ""): boolean {
    return this.options.core.placeFile(file.name, mimeType, file.bytes, JSON.stringify(point ?? null));
  }

  // File ▸ Open: the platform's dialog, then the Open flow.
  async openWithDialog(): Promise<boolean> {
    const { core, platform } = this.options;
    if (core.refusedWhileBusy()) return false;
    if (this.options.confirmDiscard && !(await this.options.confirmDiscard())) return false;
    let file: OpenedFile | null;
    try {
      file = await platform.openFile({ filters: JSON.parse(core.openFilters()) as FileFilter[] });
    } catch (error) {
      core.notify(messageOf(error), "error", 0);
      return false;
    }
    return file ? this.openFile(file) : false;
  }

  // Recent files, files given at start-up or by the desktop.
  async openPath(path: string, skipConfirm: boolean): Promise<boolean> {
    const { core, platform } = this.options;
    if (!skipConfirm && this.options.confirmDiscard && !(await this.options.confirmDiscard())) {
      return false;
    }
    if (platform.kind !== "host") return this.openWithDialog();
    const name = fileNameOf(path);
    let bytes: Uint8Array;
    try {
      bytes = await platform.readFile(path);
    } catch (error) {
      core.notify(t("toast.openFailed", { name, error: messageOf(error) }), "error", 0);
      return false;
    }
    return this.openFile({ name, path, bytes });
  }
}
