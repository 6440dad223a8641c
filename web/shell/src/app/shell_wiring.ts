// What the shell wires once the editor exists: the platform work of the
// catalogue's commands, the keyboard and the clipboard (forwarded to the
// core), the window title, the menus (native or in the window), menu
// events, the close request, files passed at start-up or by the desktop,
// and the suppression of the web view's own handling of dropped files.

import { ClipboardGlue, isEditableOutsideCanvas } from "../clipboard/clipboard_glue.js";
import type { CommandsModule, DispatchContext } from "../core/commands_core.js";
import { dispatchKey, menuModel, nativeMenu, runMenuItem } from "../core/commands_core.js";
import type { CanvasBindings } from "../core/canvas_core.js";
import type { EditorCore, EditorState } from "../core/core_api.js";
import { MenuSync } from "../platform/menu_description.js";
import type { FileFilter, Platform } from "../platform/platform.js";
import type { AppRecord, ShellStore } from "./app_record.js";
import type { FileFlows } from "./file_flows.js";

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

// The dialogs this shell draws; catalogue commands opening others stay
// disabled.
const SHELL_DIALOGS = ["importReport"];
const DIALOG_PREFIX = "dialog:";

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// The file name without its extension, for exported pages.
function baseName(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

// The platform work the catalogue's commands hand to the shell, by action.
function shellActions(
  commands: CommandsModule,
  core: EditorCore,
  flows: FileFlows,
  platform: Platform,
  store: ShellStore,
  clipboard: ClipboardGlue,
  win: Window & typeof globalThis,
): Record<string, (argument: unknown) => Promise<unknown> | unknown> {
  const exportFile = (exporterId: string, options: unknown) => {
    const file = core.exportWith(exporterId, JSON.stringify(options));
    if ("error" in file) throw new Error(file.error);
    return file;
  };
  // Picture from File… and Change Picture…: each chosen picture is placed.
  const placePictures = async () => {
    if (core.refusedWhileBusy()) return;
    try {
      const files = await platform.openFiles({ filters: JSON.parse(commands.pictureFilters()) as FileFilter[] });
      for (const file of files) flows.placeFile(file);
    } catch (error) {
      core.notify(messageOf(error), "error", 0);
    }
  };
  return {
    "file.open": () => flows.openWithDialog(),
    "file.save": () => flows.saveDocument(false),
    "file.saveAs": () => flows.saveDocument(true),
    "file.close": async () => {
      if (await confirmDiscard(core, store)) core.newDocument("{}");
    },
    "insert.file": () => flows.placeWithDialog(),
    "insert.picture": placePictures,
    "picture.change": placePictures,
    "file.print": async () => {
      const state = editorState(core);
      try {
        await platform.printPdf(exportFile("pdf", {}).bytes, baseName(state.suggestedName));
      } catch (error) {
        core.notify(messageOf(error), "error", 0);
      }
    },
    "file.exportSvg": async () => {
      const state = editorState(core);
      const page = state.view.activePage;
      const name = `${baseName(state.suggestedName)}${state.pages.length > 1 ? `-p${page + 1}` : ""}.svg`;
      try {
        const file = exportFile("svg", { pageIndex: page });
        const saved = await platform.saveFile(file.bytes, {
          suggestedName: name,
          filters: [{ name: "SVG Image", extensions: ["svg"] }],
          target: null,
          mimeType: file.mimeType,
        });
        if (saved) core.notify(`Exported “${saved.name}”`, "success", 0);
      } catch (error) {
        core.notify(messageOf(error), "error", 0);
      }
    },
    "edit.copy": () => clipboard.copyCommand(win.document, false, win.navigator.clipboard),
    "edit.cut": () => clipboard.copyCommand(win.document, true, win.navigator.clipboard),
    "edit.paste": () => clipboard.pasteCommand(win.navigator.clipboard),
    "help.website": (argument) => platform.openExternal((argument as { url: string }).url),
  };
}

// Registers the catalogue with the platform work this shell does.
export function installShellCommands(
  commands: CommandsModule,
  core: EditorCore,
  flows: FileFlows,
  platform: Platform,
  pendingRuns: Promise<unknown>[],
  store: ShellStore,
  win: Window & typeof globalThis,
): ClipboardGlue {
  pendingSave = (saveAs) => flows.saveDocument(saveAs);
  const clipboard = new ClipboardGlue({
    commands,
    placeFile: (name, bytes, mimeType) => flows.placeFile({ name, path: null, bytes }, undefined, mimeType),
    canvasCentre: () => {
      const host = win.document.querySelector("[data-brisle-canvas]");
      const canvas = store.get().drawing?.canvas;
      if (!host || !canvas) return null;
      return canvas.pagePoint(host.clientWidth / 2, host.clientHeight / 2);
    },
  });
  const actions = shellActions(commands, core, flows, platform, store, clipboard, win);
  commands.installCommands((action, argumentJson) => {
    // "dialog:" + id opens a dialog this shell draws, from the state record.
    if (action.startsWith(DIALOG_PREFIX)) {
      const dialog = { id: action.slice(DIALOG_PREFIX.length), props: JSON.parse(argumentJson) as unknown };
      core.updateAppState(JSON.stringify({ dialog, palette: false }));
      return;
    }
    const run = actions[action];
    if (!run) return;
    pendingRuns.push(Promise.resolve(run(JSON.parse(argumentJson))));
  }, platform.isMac);
  commands.setShellCapabilities(JSON.stringify(Object.keys(actions)), JSON.stringify(SHELL_DIALOGS));

  // A menu selection, from the native menu or the in-window bar (which is
  // there from the editor's first frame, so the canvas is measured once).
  const doc = win.document;
  const runMenu = (id: string) => {
    const run = runMenuItem(commands, id, dispatchContext(doc, editorState(core)), win.performance.now());
    if (run.action === "openRecent") {
      void flows.openPath(run.path, false);
    } else if (run.action === "clearRecent") {
      void platform
        .clearRecentFiles()
        .then(async () => core.updateAppState(JSON.stringify({ recent: await platform.recentFiles() })));
    } else if (run.action === "fieldEditing") {
      doc.execCommand(run.fieldCommand);
    }
  };
  platform.onMenu(runMenu);
  if (!platform.hasNativeMenu) store.set({ menuBar: { menus: () => menuModel(commands), run: runMenu } });
  return clipboard;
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

// What the core needs to know about where a key press or menu selection
// happens.
function dispatchContext(doc: Document, state: EditorState, event?: KeyboardEvent): DispatchContext {
  return {
    alreadyHandled: event?.defaultPrevented ?? false,
    composing: event ? event.isComposing || event.key === "Process" : false,
    editableFocus: isEditableOutsideCanvas(doc.activeElement),
    // An open menu of the menu bar takes its keys like a dialog.
    modalOpen: doc.querySelector('[aria-modal="true"], .menu.open') !== null,
    fileViewOpen: state.app.backstage,
  };
}

export function wireShell(
  record: AppRecord,
  flows: FileFlows,
  store: ShellStore,
  commands: CommandsModule,
  clipboard: ClipboardGlue,
): void {
  const { platform } = record;
  const core = record.editor.core;
  const doc = globalThis.document;
  const now = () => globalThis.performance.now();

  // The title and, under the host, the menu follow every change.
  const refreshTitle = () => {
    const state = editorState(core);
    platform.setWindowTitle(state.suggestedName, state.dirty);
  };
  const menuSync = platform.hasNativeMenu
    ? new MenuSync(
        () => nativeMenu(commands),
        (menus) => platform.setAppMenu(menus),
      )
    : null;
  store.subscribe(() => {
    refreshTitle();
    menuSync?.changed();
  });
  refreshTitle();
  menuSync?.changed();

  // Every key press goes to the core first, which says whether it was a
  // command; a command's key goes no further (the canvas gets the rest).
  const onKey = (event: KeyboardEvent) => {
    const key = {
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      altKey: event.altKey,
      shiftKey: event.shiftKey,
    };
    const result = dispatchKey(commands, key, dispatchContext(doc, editorState(core), event), now());
    if (result.outcome === "consumed") {
      event.preventDefault();
      event.stopPropagation();
    }
  };
  doc.defaultView?.addEventListener("keydown", onKey, true);

  // The fit zooms measure the workspace.
  const measure = () => {
    const workspace = doc.querySelector("[data-brisle-canvas]") ?? doc.querySelector('[data-testid="workspace"]');
    if (workspace) commands.setViewport(workspace.clientWidth, workspace.clientHeight);
  };
  doc.defaultView?.addEventListener("resize", measure);
  store.subscribe(measure);

  clipboard.attach(doc);

  platform.onCloseRequested(() => confirmDiscard(core, store));

  const openStartupFiles = async () => {
    for (const path of await platform.takeStartupFiles()) await flows.openPath(path, true);
  };
  platform.onOpenFilesRequested(() => void openStartupFiles());

  // Files dropped on the window open or are placed here; the web view's own
  // opening of a dropped file never happens.
  {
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
