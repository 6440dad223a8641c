// The module functions of the command catalogue and the clipboard
// (web/core/src/commands_api.cpp, clipboard_api.cpp). Records cross as JSON
// text; the core decides, the shell forwards and carries out.

import type { MenuSpec } from "../platform/platform.js";

export interface KeyRecord {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

// What surrounds a key press or a menu selection.
export interface DispatchContext {
  alreadyHandled: boolean;
  composing: boolean;
  editableFocus: boolean;
  modalOpen: boolean;
  fileViewOpen: boolean;
}

export interface KeyDispatch {
  outcome: "ignored" | "platform" | "consumed";
  commandId: string;
  ran: boolean;
}

export interface MenuRun {
  action: "none" | "executed" | "openRecent" | "clearRecent" | "fieldEditing" | "disabled";
  path: string;
  fieldCommand: string;
}

export type MenuEntry =
  | { kind: "separator" }
  | { kind: "submenu"; label: string; items: MenuEntry[] }
  | { kind: "command"; id: string; label: string; shortcut: string; enabled: boolean; checked: boolean | null };

export interface CopiedClipboard {
  plainText: string;
  html: string;
  privateJson: string;
  mime: string;
}

export interface ClipboardOffer {
  privateJson?: string;
  plainText?: string;
  html?: string;
  // The middle of the visible canvas in page points, when it has the focus.
  canvasCentre?: { x: number; y: number };
}

export interface CommandsModule {
  installCommands(perform: (action: string, argumentJson: string) => void, isMac: boolean): boolean;
  setShellCapabilities(actionsJson: string, dialogsJson: string): void;
  setViewport(width: number, height: number): void;
  dispatchKey(eventJson: string, contextJson: string, nowMs: number): string;
  runMenuItem(id: string, contextJson: string, nowMs: number): string;
  menuModel(): string;
  nativeMenu(): string;
  clipboardCopy(cut: boolean): CopiedClipboard | null;
  clipboardPaste(offer: ClipboardOffer): boolean;
  clipboardPasteText(text: string | undefined): boolean;
  pictureFilters(): string;
}

export function dispatchKey(module: CommandsModule, key: KeyRecord, context: DispatchContext, nowMs: number) {
  return JSON.parse(module.dispatchKey(JSON.stringify(key), JSON.stringify(context), nowMs)) as KeyDispatch;
}

export function runMenuItem(module: CommandsModule, id: string, context: DispatchContext, nowMs: number) {
  return JSON.parse(module.runMenuItem(id, JSON.stringify(context), nowMs)) as MenuRun;
}

export function menuModel(module: CommandsModule): { label: string; items: MenuEntry[] }[] {
  return (JSON.parse(module.menuModel()) as { label: string; items: MenuEntry[] }[]).map((menu) => ({
    label: menu.label,
    items: menu.items,
  }));
}

export function nativeMenu(module: CommandsModule): MenuSpec[] {
  return JSON.parse(module.nativeMenu()) as MenuSpec[];
}
