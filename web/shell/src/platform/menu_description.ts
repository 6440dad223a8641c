// The editor's menu model as the host's MenuSpec, and the accelerator text
// of a command's shortcut.

import type { MenuSpec } from "./platform.js";

export interface MenuCommand {
  id: string;
  label: string;
  shortcut: string[];
  enabled: boolean;
  checked: boolean | null;
}

export type MenuEntry =
  | { kind: "separator" }
  | { kind: "submenu"; label: string; items: MenuEntry[] }
  | { kind: "command"; command: MenuCommand };

export interface TopMenu {
  label: string;
  items: MenuEntry[];
}

const MODIFIERS: Record<string, string> = {
  mod: "CmdOrCtrl",
  ctrl: "Ctrl",
  alt: "Alt",
  shift: "Shift",
};

const KEYS: Record<string, string> = {
  "+": "Plus",
  space: "Space",
  enter: "Enter",
};

const PREDEFINED: Record<string, "cut" | "copy" | "paste"> = {
  "edit.cut": "cut",
  "edit.copy": "copy",
  "edit.paste": "paste",
};

export function acceleratorFor(shortcut: string | undefined): string | null {
  if (!shortcut) return null;
  // "mod++" names the plus key: the empty piece after the split is the key.
  const parts = shortcut.endsWith("++") ? [...shortcut.slice(0, -2).split("+"), "+"] : shortcut.split("+");
  if (parts.length === 1 && !/^F\d+$/i.test(parts[0]!)) return null;
  const key = parts[parts.length - 1]!;
  const modifiers = parts.slice(0, -1).map((part) => MODIFIERS[part.toLowerCase()] ?? part);
  let keyName = KEYS[key.toLowerCase()] ?? key;
  if (key.length === 1 && !KEYS[key]) keyName = key.toUpperCase();
  if (/^f\d+$/i.test(key)) keyName = key.toUpperCase();
  return [...modifiers, keyName].join("+");
}

function entrySpec(entry: MenuEntry): MenuSpec {
  if (entry.kind === "separator") return { type: "separator" };
  if (entry.kind === "submenu") {
    return { type: "submenu", label: entry.label, items: entry.items.map(entrySpec) };
  }
  const { command } = entry;
  const predefined = PREDEFINED[command.id];
  if (predefined) return { type: "predefined", which: predefined };
  const accelerator = acceleratorFor(command.shortcut[0]);
  if (command.checked !== null) {
    return {
      type: "check",
      id: command.id,
      label: command.label,
      accelerator,
      enabled: command.enabled,
      checked: command.checked,
    };
  }
  return { type: "item", id: command.id, label: command.label, accelerator, enabled: command.enabled };
}

export function toMenuSpec(menus: TopMenu[]): MenuSpec[] {
  return menus.map((menu) => ({ type: "submenu", label: menu.label, items: menu.items.map(entrySpec) }));
}

// "Open Recent": one item per path, then Clear Recent; or one disabled
// "No recent files".
export function recentSubmenu(paths: string[], nameOf: (path: string) => string): MenuEntry {
  const command = (id: string, label: string, enabled = true): MenuEntry => ({
    kind: "command",
    command: { id, label, shortcut: [], enabled, checked: null },
  });
  const items: MenuEntry[] =
    paths.length === 0
      ? [command("file.noRecent", "No recent files", false)]
      : [
          ...paths.map((path) => command("file.openRecent:" + path, nameOf(path))),
          { kind: "separator" },
          command("file.clearRecent", "Clear Recent"),
        ];
  return { kind: "submenu", label: "Open Recent", items };
}

// Sends the menu 150 ms after the last change, and only when it differs
// from what was sent before.
export class MenuSync {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private lastSent = "";

  constructor(
    private readonly build: () => MenuSpec[],
    private readonly send: (menus: MenuSpec[]) => Promise<void> | void,
    private readonly delayMs = 150,
  ) {}

  changed(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      const menus = this.build();
      const text = JSON.stringify(menus);
      if (text === this.lastSent) return;
      this.lastSent = text;
      void this.send(menus);
    }, this.delayMs);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

// The menu bar's fixed order; menus of other top categories (plug-ins) come
// before Help.
const MENU_ORDER = ["file", "edit", "view", "insert", "format", "arrange", "page", "tools", "help"];
const MENU_LABELS: Record<string, string> = {
  file: "File",
  edit: "Edit",
  view: "View",
  insert: "Insert",
  format: "Format",
  arrange: "Arrange",
  page: "Page",
  tools: "Tools",
  help: "Help",
};

function menuRank(key: string): number {
  const index = MENU_ORDER.indexOf(key);
  if (index >= 0 && key !== "help") return index;
  return key === "help" ? MENU_ORDER.length + 1 : MENU_ORDER.length;
}

// Menus by the first step of the command categories, commands in
// registration order, with Open Recent after Open.
export function menuModel(
  commands: (MenuCommand & { category: string })[],
  recent: string[],
  nameOf: (p: string) => string,
): TopMenu[] {
  const menus = new Map<string, MenuEntry[]>();
  for (const command of commands) {
    const top = command.category.split("/")[0] || "tools";
    if (!menus.has(top)) menus.set(top, []);
    const items = menus.get(top)!;
    items.push({ kind: "command", command });
    if (command.id === "file.open") items.push(recentSubmenu(recent, nameOf));
  }
  return [...menus]
    .sort(([a], [b]) => menuRank(a) - menuRank(b))
    .map(([key, items]) => ({
      label: MENU_LABELS[key] ?? key.charAt(0).toUpperCase() + key.slice(1),
      items,
    }));
}
