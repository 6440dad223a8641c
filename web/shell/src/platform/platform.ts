// The one object through which the editor reaches its surroundings: the
// desktop host's commands (host_platform.ts) or the browser's own file
// pickers, downloads and storage (web_platform.ts).

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenedFile {
  name: string;
  path: string | null;
  bytes: Uint8Array;
  // The browser's file handle, for writing back without asking.
  handle?: unknown;
}

export interface SavedFile {
  name: string;
  path: string | null;
  handle?: unknown;
}

export interface OpenOptions {
  title?: string;
  filters?: FileFilter[];
}

export interface SaveOptions {
  suggestedName: string;
  filters: FileFilter[];
  target: SavedFile | null;
  mimeType: string;
}

export interface SystemFont {
  family: string;
  path: string;
  [field: string]: unknown;
}

export type MenuSpec =
  | { type: "submenu"; label: string; items: MenuSpec[] }
  | { type: "separator" }
  | { type: "predefined"; which: "cut" | "copy" | "paste" | "undo" | "redo" | "selectAll" }
  | { type: "item"; id: string; label: string; accelerator: string | null; enabled: boolean }
  | {
      type: "check";
      id: string;
      label: string;
      accelerator: string | null;
      enabled: boolean;
      checked: boolean;
    };

export type Unsubscribe = () => void;

// The web view's persistent key-value store (local storage): under the host
// it lives in the user's data directory, in a browser with the site's data.
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export interface Platform {
  readonly kind: "host" | "web";
  readonly isMac: boolean;
  readonly hasNativeMenu: boolean;
  // Null when the web view offers none (storage disabled by policy).
  readonly storage: KeyValueStore | null;
  openFile(options?: OpenOptions): Promise<OpenedFile | null>;
  openFiles(options?: OpenOptions): Promise<OpenedFile[]>;
  readFile(path: string): Promise<Uint8Array>;
  saveFile(bytes: Uint8Array, options: SaveOptions): Promise<SavedFile | null>;
  recentFiles(): Promise<string[]>;
  addRecentFile(path: string): Promise<void>;
  clearRecentFiles(): Promise<void>;
  listSystemFonts(): Promise<SystemFont[]>;
  loadSystemFont(path: string): Promise<Uint8Array>;
  printPdf(bytes: Uint8Array, name: string): Promise<void>;
  openExternal(url: string): Promise<void>;
  setWindowTitle(name: string, dirty: boolean): void;
  onCloseRequested(handler: () => Promise<boolean> | boolean): Unsubscribe;
  setAppMenu(menus: MenuSpec[]): Promise<void>;
  onMenu(handler: (id: string) => void): Unsubscribe;
  takeStartupFiles(): Promise<string[]>;
  onOpenFilesRequested(handler: () => void): Unsubscribe;
}

// The last path component; paths split at both "/" and "\".
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

export function detectMac(platform: string): boolean {
  return /Mac|iPhone|iPad/.test(platform);
}
