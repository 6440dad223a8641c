// Save, Save As and Open: the core decides what is written, the suggested
// name, the target and what the editor remembers; this side only moves the
// bytes through the platform and keeps the browser's file handles, which
// cannot cross into the core, under small integer tokens.

import type { EditorCore, OpenOutcome, SaveTarget } from "../core/core_api.js";
import type { FileFilter, OpenedFile, Platform } from "../platform/platform.js";
import { fileNameOf } from "../platform/platform.js";

export interface FileFlowsOptions {
  core: EditorCore;
  platform: Platform;
  // Asks about unsaved changes; resolves false to stop.
  confirmDiscard?: () => Promise<boolean>;
  refreshRecent?: () => Promise<void>;
  embedFonts?: () => boolean;
}

const OPEN_FILTERS: FileFilter[] = [{ name: "Brisle DTP Publication", extensions: ["bdtp"] }];

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export class FileFlows {
  private readonly handles = new Map<number, unknown>();
  private nextHandle = 1;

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
        throw new Error(request.error ?? "Nothing to save");
      }
      const target = JSON.parse(request.target ?? "null") as SaveTarget | null;
      const written = await platform.saveFile(request.bytes, {
        suggestedName: request.suggestedName ?? "Untitled.bdtp",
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
      core.notify(`Could not open “${file.name}”: ${result.error}`, "error", 0);
      return false;
    }
    if (result.outcome === "import") {
      // The import flow belongs to the import module, which is not loaded.
      core.notify(`No importer for “${file.name}”.`, "error", 0);
      return false;
    }
    if (result.outcome !== "opened") return false;
    await this.remember(file.path ?? file.name);
    return true;
  }

  // File ▸ Open: the platform's dialog, then the Open flow.
  async openWithDialog(): Promise<boolean> {
    const { core, platform } = this.options;
    if (core.refusedWhileBusy()) return false;
    if (this.options.confirmDiscard && !(await this.options.confirmDiscard())) return false;
    let file: OpenedFile | null;
    try {
      file = await platform.openFile({ filters: OPEN_FILTERS });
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
      core.notify(`Could not open “${name}”: ${messageOf(error)}`, "error", 0);
      return false;
    }
    return this.openFile({ name, path, bytes });
  }
}
