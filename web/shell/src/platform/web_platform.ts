// The platform of the editor without the desktop host: the browser's file
// system access pickers where allowed (the global flag
// __BRISLE_NO_FS_ACCESS__ forbids them), a hidden file input otherwise,
// downloads for saving without a handle, and local storage for the recent
// files.

import {
  detectMac,
  type FileFilter,
  type KeyValueStore,
  type OpenOptions,
  type OpenedFile,
  type Platform,
  type SaveOptions,
  type SavedFile,
} from "./platform.js";
import { t } from "../texts/texts.js";

export const RECENT_KEY = "brisle.recent";
export const MAX_RECENT = 12;

export type { KeyValueStore };

// Where nothing persists: what a browser that refuses local storage gets.
export function memoryStore(): KeyValueStore {
  const items = new Map<string, string>();
  return {
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}

export function webWindowTitle(name: string, dirty: boolean): string {
  return `${dirty ? "• " : ""}${name} — Brisle DTP`;
}

export function readRecent(store: KeyValueStore): string[] {
  try {
    const list: unknown = JSON.parse(store.getItem(RECENT_KEY) ?? "[]");
    return Array.isArray(list) ? list.filter((item): item is string => typeof item === "string") : [];
  } catch {
    return [];
  }
}

// Newest first, without duplicates, at most twelve.
export function addRecent(store: KeyValueStore, path: string): string[] {
  const list = [path, ...readRecent(store).filter((item) => item !== path)].slice(0, MAX_RECENT);
  store.setItem(RECENT_KEY, JSON.stringify(list));
  return list;
}

interface PickerWindow {
  showOpenFilePicker?: (options: object) => Promise<FileSystemFileHandleLike[]>;
  showSaveFilePicker?: (options: object) => Promise<FileSystemFileHandleLike>;
  __BRISLE_NO_FS_ACCESS__?: boolean;
  __BRISLE_DIRTY__?: boolean;
}

interface FileSystemFileHandleLike {
  name: string;
  getFile(): Promise<File>;
  createWritable(): Promise<{ write(data: Blob): Promise<void>; close(): Promise<void> }>;
}

function pickerTypes(filters: FileFilter[] | undefined, mimeType = "application/octet-stream") {
  return (filters ?? []).map((filter) => ({
    description: filter.name,
    accept: { [mimeType]: filter.extensions.map((extension) => "." + extension) },
  }));
}

function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}

async function fromFile(file: File, handle?: unknown): Promise<OpenedFile> {
  return { name: file.name, path: null, bytes: new Uint8Array(await file.arrayBuffer()), handle };
}

export function createWebPlatform(win: Window & typeof globalThis, store: KeyValueStore): Platform {
  const pickers = win as unknown as PickerWindow;
  const fsAccess = (name: "showOpenFilePicker" | "showSaveFilePicker") =>
    typeof pickers[name] === "function" && !pickers.__BRISLE_NO_FS_ACCESS__;

  function inputPick(options: OpenOptions | undefined, multiple: boolean): Promise<File[]> {
    return new Promise((resolve) => {
      const input = win.document.createElement("input");
      input.type = "file";
      input.multiple = multiple;
      input.hidden = true;
      const accept = (options?.filters ?? []).flatMap((f) => f.extensions.map((e) => "." + e));
      if (accept.length > 0) input.accept = accept.join(",");
      input.addEventListener("change", () => {
        resolve(Array.from(input.files ?? []));
        input.remove();
      });
      input.addEventListener("cancel", () => {
        resolve([]);
        input.remove();
      });
      win.document.body.append(input);
      input.click();
    });
  }

  async function pick(options: OpenOptions | undefined, multiple: boolean): Promise<OpenedFile[]> {
    if (fsAccess("showOpenFilePicker")) {
      try {
        const handles = await pickers.showOpenFilePicker!({ multiple, types: pickerTypes(options?.filters) });
        return Promise.all(handles.map(async (handle) => fromFile(await handle.getFile(), handle)));
      } catch (error) {
        if (isAbort(error)) return [];
        throw error;
      }
    }
    return Promise.all((await inputPick(options, multiple)).map((file) => fromFile(file)));
  }

  function download(bytes: Uint8Array, name: string, mimeType: string) {
    const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: mimeType }));
    const link = win.document.createElement("a");
    link.href = url;
    link.download = name;
    link.hidden = true;
    win.document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60_000);
  }

  win.addEventListener("beforeunload", (event) => {
    if (pickers.__BRISLE_DIRTY__) {
      event.preventDefault();
      event.returnValue = "";
    }
  });

  return {
    kind: "web",
    isMac: detectMac(win.navigator.platform),
    hasNativeMenu: false,
    storage: store,
    async openFile(options) {
      return (await pick(options, false))[0] ?? null;
    },
    openFiles: (options) => pick(options, true),
    readFile: (path) => Promise.reject(new Error(t("toast.browserRead", { path }))),
    async saveFile(bytes: Uint8Array, options: SaveOptions): Promise<SavedFile | null> {
      const blob = new Blob([bytes as BlobPart], { type: options.mimeType });
      let handle = options.target?.handle as FileSystemFileHandleLike | undefined;
      if (!handle && fsAccess("showSaveFilePicker")) {
        try {
          handle = await pickers.showSaveFilePicker!({
            suggestedName: options.suggestedName,
            types: pickerTypes(options.filters, options.mimeType),
          });
        } catch (error) {
          if (isAbort(error)) return null;
          throw error;
        }
      }
      if (handle) {
        const writable = await handle.createWritable();
        await writable.write(blob);
        await writable.close();
        return { name: handle.name, path: null, handle };
      }
      download(bytes, options.suggestedName, options.mimeType);
      return { name: options.suggestedName, path: null };
    },
    recentFiles: async () => readRecent(store),
    async addRecentFile(path) {
      addRecent(store, path);
    },
    async clearRecentFiles() {
      store.removeItem(RECENT_KEY);
    },
    listSystemFonts: async () => [],
    loadSystemFont: (name) =>
      Promise.reject(new Error(t("toast.browserSystemFont", { name }))),
    async printPdf(bytes) {
      const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: "application/pdf" }));
      const frame = win.document.createElement("iframe");
      frame.hidden = true;
      frame.src = url;
      frame.addEventListener("load", () => {
        try {
          frame.contentWindow?.print();
        } catch {
          win.open(url, "_blank");
        }
      });
      win.document.body.append(frame);
    },
    async openExternal(url) {
      win.open(url, "_blank", "noopener");
    },
    setWindowTitle(name, dirty) {
      win.document.title = webWindowTitle(name, dirty);
      pickers.__BRISLE_DIRTY__ = dirty;
    },
    onCloseRequested: () => () => {},
    setAppMenu: async () => {},
    onMenu: () => () => {},
    takeStartupFiles: async () => [],
    onOpenFilesRequested: () => () => {},
  };
}
