// The in-window menu bar, shown when the platform has no native menu: it
// draws the menus the core builds (labels, shortcuts, enablement, checks)
// and hands a chosen item's id back. One menu is open at a time; Escape or
// a click elsewhere closes it.

import { useEffect, useRef, useState } from "preact/hooks";
import type { MenuEntry } from "../core/commands_core.js";

export interface MenuBarSource {
  // The menus of the current state.
  menus(): { label: string; items: MenuEntry[] }[];
  run(id: string): void;
}

function MenuItems({ items, choose }: { items: MenuEntry[]; choose: (id: string) => void }) {
  return (
    <ul class="menu-items" role="menu">
      {items.map((entry, index) => {
        if (entry.kind === "separator") return <li key={index} class="menu-separator" role="separator" />;
        if (entry.kind === "submenu") {
          return (
            <li key={index} class="menu-submenu" role="none">
              <button type="button" role="menuitem" aria-haspopup="true" class="menu-item">
                <span class="menu-label">{entry.label}</span>
                <span class="menu-arrow">▸</span>
              </button>
              <MenuItems items={entry.items} choose={choose} />
            </li>
          );
        }
        return (
          <li key={entry.id} role="none">
            <button
              type="button"
              role={entry.checked === null ? "menuitem" : "menuitemcheckbox"}
              aria-checked={entry.checked === null ? undefined : entry.checked}
              class="menu-item"
              data-command={entry.id}
              disabled={!entry.enabled}
              onClick={() => choose(entry.id)}
            >
              <span class="menu-check">{entry.checked ? "✓" : ""}</span>
              <span class="menu-label">{entry.label}</span>
              <span class="menu-shortcut">{entry.shortcut}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}

export function MenuBar({ source, version }: { source: MenuBarSource; version: number }) {
  const [open, setOpen] = useState<string | null>(null);
  const bar = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (open === null) return;
    const close = (event: Event) => {
      if (event instanceof KeyboardEvent) {
        if (event.key !== "Escape") return;
        // The Escape that closes a menu is not also Deselect.
        event.preventDefault();
        event.stopPropagation();
      }
      if (event instanceof MouseEvent && bar.current?.contains(event.target as Node)) return;
      setOpen(null);
    };
    globalThis.addEventListener("mousedown", close, true);
    globalThis.addEventListener("keydown", close, true);
    return () => {
      globalThis.removeEventListener("mousedown", close, true);
      globalThis.removeEventListener("keydown", close, true);
    };
  }, [open]);
  const menus = source.menus();
  const choose = (id: string) => {
    setOpen(null);
    source.run(id);
  };
  return (
    <div class="menu-bar" role="menubar" ref={bar} data-testid="menu-bar" data-version={version}>
      {menus.map((menu) => (
        <div key={menu.label} class={open === menu.label ? "menu open" : "menu"}>
          <button
            type="button"
            role="menuitem"
            aria-haspopup="true"
            aria-expanded={open === menu.label}
            class="menu-title"
            onClick={() => setOpen(open === menu.label ? null : menu.label)}
            onMouseEnter={() => open !== null && setOpen(menu.label)}
          >
            {menu.label}
          </button>
          {open === menu.label ? <MenuItems items={menu.items} choose={choose} /> : null}
        </div>
      ))}
    </div>
  );
}
