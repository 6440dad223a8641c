// What the shell wires once the editor exists: its own file commands (they
// need the platform), the window title, the native menu, menu events, the
// close request, files passed at start-up or by the desktop, and the
// suppression of the web view's own handling of dropped files.

import type { CommandState, EditorCore, EditorState } from "../core/core_api.js";
import type { CanvasBindings } from "../core/canvas_core.js";
import { menuModel, MenuSync, toMenuSpec } from "../platform/menu_description.js";
import type { Platform } from "../platform/platform.js";
import type { AppRecord, ShellStore } from "./app_record.js";
import type { FileFlows } from "./file_flows.js";

interface ShellCommand {
  id: string;
  label: string;
  shortcut: string[];
  category: string;
  run: (argument: unknown) => Promise<unknown> | unknown;
  isEnabled?: () => boolean;
}

function editorState(core: EditorCore): EditorState {
  return JSON.parse(core.state()) as EditorState;
}

// Save, Don't Save or Cancel when there are unsaved changes; true to go on.
export async function confirmDiscard(core: EditorCore, store: ShellStore): Promise<boolean> {
  const state = editorState(core);
  if (!state.dirty) return true;
  const answer = await new Promise<"save" | "discard" | "cancel">((resolve) =>
    store.set({ confirm: { name: state.suggestedName, resolve } }),
  );
  store.set({ confirm: null });
  if (answer === "cancel") return false;
  if (answer === "discard") return true;
  return pendingSave ? pendingSave(false) : false;
}

let pendingSave: ((saveAs: boolean) => Promise<boolean>) | null = null;

export function registerShellCommands(
  core: EditorCore,
  flows: FileFlows,
  platform: Platform,
  pendingRuns: Promise<unknown>[],
  store: ShellStore,
): void {
  pendingSave = (saveAs) => flows.saveDocument(saveAs);
  const commands: ShellCommand[] = [
    {
      id: "file.open",
      label: "Open…",
      shortcut: ["mod+o"],
      category: "file",
      run: () => flows.openWithDialog(),
    },
    {
      id: "file.save",
      label: "Save",
      shortcut: ["mod+s"],
      category: "file",
      run: () => flows.saveDocument(false),
    },
    {
      id: "file.saveAs",
      label: "Save As…",
      shortcut: ["mod+shift+s"],
      category: "file",
      run: () => flows.saveDocument(true),
    },
    {
      id: "file.close",
      label: "Close Publication",
      shortcut: ["mod+w"],
      category: "file",
      run: async () => {
        if (await confirmDiscard(core, store)) core.newDocument("{}");
      },
    },
    {
      id: "insert.file",
      label: "Import File…",
      shortcut: [],
      category: "insert",
      run: () => flows.placeWithDialog(),
    },
  ];
  for (const command of commands) {
    const { run, isEnabled, ...record } = command;
    core.registerCommand(
      JSON.stringify(record),
      (argumentJson) => {
        const result = Promise.resolve(run(JSON.parse(argumentJson)));
        pendingRuns.push(result);
        return result;
      },
      isEnabled,
    );
  }
  void platform;
}

// Where on the active page a drop landed, in points; nothing when it missed
// the page.
function dropPoint(
  doc: Document,
  event: DragEvent,
  zoom: number,
  canvas: CanvasBindings | null | undefined,
): { x: number; y: number } | undefined {
  const host = doc.querySelector("[data-brisle-canvas]");
  if (host && canvas) {
    const box = host.getBoundingClientRect();
    return canvas.pagePoint(event.clientX - box.left, event.clientY - box.top) ?? undefined;
  }
  const page = doc.querySelector(".page-canvas.active");
  if (!page || !(zoom > 0)) return undefined;
  const box = page.getBoundingClientRect();
  const x = event.clientX - box.left;
  const y = event.clientY - box.top;
  if (x < 0 || y < 0 || x > box.width || y > box.height) return undefined;
  return { x: x / zoom, y: y / zoom };
}

function isEditableFocus(doc: Document): boolean {
  const active = doc.activeElement as HTMLElement | null;
  if (!active) return false;
  return active.isContentEditable || active.tagName === "INPUT" || active.tagName === "TEXTAREA";
}

export function wireShell(
  record: AppRecord,
  flows: FileFlows,
  store: ShellStore,
  nameOf: (path: string) => string,
): void {
  const { platform } = record;
  const core = record.editor.core;
  const doc = globalThis.document;

  // The title and, under the host, the menu follow every change.
  const refreshTitle = () => {
    const state = editorState(core);
    platform.setWindowTitle(state.suggestedName, state.dirty);
  };
  const menuSync = platform.hasNativeMenu
    ? new MenuSync(
        () => {
          const state = editorState(core);
          return toMenuSpec(menuModel(state.commands, state.app.recent, nameOf));
        },
        (menus) => platform.setAppMenu(menus),
      )
    : null;
  store.subscribe(() => {
    refreshTitle();
    menuSync?.changed();
  });
  refreshTitle();
  menuSync?.changed();

  platform.onMenu((id) => {
    if (id.startsWith("file.openRecent:")) {
      void flows.openPath(id.slice("file.openRecent:".length), false);
    } else if (id === "file.clearRecent") {
      void platform
        .clearRecentFiles()
        .then(async () => core.updateAppState(JSON.stringify({ recent: await platform.recentFiles() })));
    } else if (id === "file.noRecent") {
      // Nothing to open.
    } else if (
      (id === "edit.undo" || id === "edit.redo" || id === "edit.selectAll") &&
      doc &&
      isEditableFocus(doc)
    ) {
      doc.execCommand(id === "edit.selectAll" ? "selectAll" : id.slice("edit.".length));
    } else if (!core.refusedWhileBusy()) {
      void record.editor.execute(id);
    }
  });

  platform.onCloseRequested(() => confirmDiscard(core, store));

  const openStartupFiles = async () => {
    for (const path of await platform.takeStartupFiles()) await flows.openPath(path, true);
  };
  platform.onOpenFilesRequested(() => void openStartupFiles());

  // Files dropped on the window open or are placed here; the web view's own
  // opening of a dropped file never happens.
  if (doc) {
    doc.addEventListener("dragover", (event) => {
      const transfer = (event as DragEvent).dataTransfer;
      if (!transfer?.types.includes("Files")) return;
      event.preventDefault();
      transfer.dropEffect = "copy";
    });
    doc.addEventListener("drop", (event) => {
      const drop = event as DragEvent;
      if (!drop.dataTransfer?.types.includes("Files")) return;
      drop.preventDefault();
      const files = Array.from(drop.dataTransfer.files);
      const point = dropPoint(doc, drop, editorState(core).view.zoom, record.render?.canvas);
      void Promise.all(
        files.map(async (file) => ({
          file: { name: file.name, path: null, bytes: new Uint8Array(await file.arrayBuffer()) },
          mimeType: file.type,
        })),
      ).then((read) => flows.dropFiles(read, point));
    });
  }

  void (async () => {
    try {
      core.updateAppState(JSON.stringify({ recent: await platform.recentFiles() }));
    } catch (error) {
      console.warn("[brisle] could not read the recent files", error);
    }
    await openStartupFiles();
  })();
}
