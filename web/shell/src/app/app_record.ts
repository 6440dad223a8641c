// The application record that start-up builds once and exposes as the
// debugging handle `brisle`, and the small observable store the user
// interface renders from (the core's state plus the start-up progress,
// which exists before the core does).

import type { EditorCore, EditorState } from "../core/core_api.js";
import type { CanvasBindings } from "../core/canvas_core.js";
import type { MenuBarSource } from "../menus/menu_bar.js";
import type { Platform } from "../platform/platform.js";
import type { PagePainter, PageThumbnails } from "../render/page_painter.js";

export interface ShellEditor {
  core: EditorCore;
  state(): EditorState;
  execute(id: string, argument?: unknown): Promise<boolean>;
}

export interface AppRecord {
  editor: ShellEditor;
  // The font registry lives in the core; this says whether it exists.
  fonts: { families: string[] } | null;
  platform: Platform;
  canvas: null;
  render: PageDrawing | null;
  exporter: null;
  importer: null;
}

export interface BootProgress {
  stage: string;
  progress: number;
  error?: string;
}

// The unsaved-changes question while it is open.
export interface ConfirmRequest {
  name: string;
  resolve: (answer: "save" | "discard" | "cancel") => void;
}

// What paints pages once the core is there.
export interface PageDrawing {
  core: EditorCore;
  painter: PagePainter;
  thumbnails: PageThumbnails;
  // The interactive canvas, when the core module has it.
  canvas?: CanvasBindings | null;
}

// What the busy indicator and the dialogs act on.
export interface ShellActions {
  // While the import itself runs (not while its result is laid out).
  importCancellable(): boolean;
  cancelImport(): void;
  closeDialog(): void;
  copyImportReport(): void;
  setActivePage(index: number): void;
}

export interface ShellView {
  boot: BootProgress | null;
  editor: EditorState | null;
  confirm: ConfirmRequest | null;
  drawing: PageDrawing | null;
  actions: ShellActions | null;
  // The in-window menu bar, when the platform has no native menu.
  menuBar: MenuBarSource | null;
}

type Listener = (view: ShellView) => void;

export class ShellStore {
  private view: ShellView = {
    boot: { stage: "Loading…", progress: 0 },
    editor: null,
    confirm: null,
    drawing: null,
    actions: null,
    menuBar: null,
  };
  private readonly listeners = new Set<Listener>();

  get(): ShellView {
    return this.view;
  }

  set(partial: Partial<ShellView>): void {
    this.view = { ...this.view, ...partial };
    for (const listener of Array.from(this.listeners)) listener(this.view);
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}
