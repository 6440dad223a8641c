// The platform adapter over the desktop host's command bridge
// (window.__BRISLE_HOST__): every operation is one host command or event;
// the rules that live on this side are the window title, printing through a
// PDF in the host's scratch directory, and close handling.

import {
  detectMac,
  fileNameOf,
  type KeyValueStore,
  type MenuSpec,
  type OpenOptions,
  type OpenedFile,
  type Platform,
  type SaveOptions,
  type SavedFile,
  type SystemFont,
  type Unsubscribe,
} from "./platform.js";

export interface HostBridge {
  invoke(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  listen(event: string, handler: (message: { event: string; payload: unknown }) => void): Unsubscribe;
  window: {
    setTitle(title: string): Promise<unknown>;
    destroy(): Promise<unknown>;
    onCloseRequested(handler: (event: { preventDefault(): void }) => unknown): Unsubscribe;
  };
}

export function hostWindowTitle(name: string, dirty: boolean, isMac: boolean): string {
  if (isMac) return dirty ? `${name} — Edited` : name;
  return `${dirty ? "● " : ""}${name} — Brisle DTP`;
}

// The print file's path: the name with every character a file system may
// refuse replaced by "_", in the scratch directory, with its separator.
export function printPath(dir: string, name: string): string {
  const separator = dir.includes("\\") ? "\\" : "/";
  const safe = name.replace(/[\\/:*?"<>|]/g, "_");
  return `${dir}${separator}${safe}.pdf`;
}

// `storage` is the web view's own local storage, which the host keeps in the
// user's data directory.
export function createHostPlatform(
  host: HostBridge,
  platformString: string,
  storage: KeyValueStore | null = null,
): Platform {
  const isMac = detectMac(platformString);

  const write = (path: string, bytes: Uint8Array) =>
    host.invoke("write_file", bytes, { headers: { "x-path": encodeURIComponent(path) } });

  async function pick(options: OpenOptions | undefined, multiple: boolean): Promise<OpenedFile[]> {
    const paths = (await host.invoke("pick_open_files", {
      title: options?.title ?? null,
      filters: options?.filters ?? [],
      multiple,
    })) as string[];
    const files: OpenedFile[] = [];
    for (const path of paths) {
      const bytes = (await host.invoke("read_file", { path })) as Uint8Array;
      files.push({ name: fileNameOf(path), path, bytes });
    }
    return files;
  }

  return {
    kind: "host",
    isMac,
    hasNativeMenu: true,
    storage,
    async openFile(options) {
      return (await pick(options, false))[0] ?? null;
    },
    openFiles: (options) => pick(options, true),
    readFile: async (path) => (await host.invoke("read_file", { path })) as Uint8Array,
    async saveFile(bytes: Uint8Array, options: SaveOptions): Promise<SavedFile | null> {
      let path = options.target?.path ?? null;
      if (!path) {
        path = (await host.invoke("pick_save_file", {
          suggestedName: options.suggestedName,
          filters: options.filters,
        })) as string | null;
        if (!path) return null;
      }
      await write(path, bytes);
      return { name: fileNameOf(path), path };
    },
    recentFiles: async () => (await host.invoke("recent_files")) as string[],
    async addRecentFile(path) {
      await host.invoke("add_recent_file", { path });
    },
    async clearRecentFiles() {
      await host.invoke("clear_recent_files");
    },
    listSystemFonts: async () => (await host.invoke("list_system_fonts")) as SystemFont[],
    loadSystemFont: async (path) => (await host.invoke("read_font", { path })) as Uint8Array,
    async printPdf(bytes, name) {
      const dir = (await host.invoke("temp_dir")) as string;
      const path = printPath(dir, name);
      await write(path, bytes);
      await host.invoke("open_path", { path });
    },
    async openExternal(url) {
      await host.invoke("open_url", { url });
    },
    setWindowTitle(name, dirty) {
      host.window.setTitle(hostWindowTitle(name, dirty, isMac)).catch(() => {});
    },
    onCloseRequested(handler) {
      return host.window.onCloseRequested(async (event) => {
        event.preventDefault();
        if (await handler()) await host.window.destroy();
      });
    },
    async setAppMenu(menus: MenuSpec[]) {
      try {
        await host.invoke("set_app_menu", { menus });
      } catch (error) {
        console.warn("set_app_menu failed", error);
      }
    },
    onMenu(handler) {
      return host.listen("menu", (message) => handler(String(message.payload)));
    },
    takeStartupFiles: async () => (await host.invoke("take_startup_files")) as string[],
    onOpenFilesRequested(handler) {
      return host.listen("open-files", () => handler());
    },
  };
}
