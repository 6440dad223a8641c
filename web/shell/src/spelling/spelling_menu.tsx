// The text context menu of a misspelled word: the dictionary's suggestions
// and "Add to Dictionary". A right-click on the canvas asks the core what
// word is under the pointer; the choices go back to the core. Arrow keys
// move between the items, Escape closes the menu.

import { useEffect, useRef, useState } from "preact/hooks";

import { t } from "../texts/texts.js";
import { spellingModule } from "./dictionaries.js";

interface WordMenu {
  word: string;
  dictionary: string;
  para: number;
  from: number;
  to: number;
  suggestions: string[];
  left: number;
  top: number;
}


export function SpellingMenu() {
  const [menu, setMenu] = useState<WordMenu | null>(null);
  const list = useRef<HTMLUListElement>(null);

  useEffect(() => {
    const open = (event: MouseEvent) => {
      const module = spellingModule();
      const host = (event.target as Element | null)?.closest?.("[data-brisle-canvas]");
      if (!module || !host) return;
      const box = host.getBoundingClientRect();
      const found = JSON.parse(module.spellingMenuAt(event.clientX - box.left, event.clientY - box.top)) as Omit<
        WordMenu,
        "left" | "top"
      > | null;
      setMenu(found ? { ...found, left: event.clientX, top: event.clientY } : null);
    };
    const close = (event: Event) => {
      if (list.current && event.target instanceof Node && list.current.contains(event.target)) return;
      setMenu(null);
    };
    document.addEventListener("contextmenu", open);
    document.addEventListener("pointerdown", close);
    return () => {
      document.removeEventListener("contextmenu", open);
      document.removeEventListener("pointerdown", close);
    };
  }, []);

  useEffect(() => {
    list.current?.querySelector<HTMLButtonElement>("button:not([disabled])")?.focus();
  }, [menu]);

  if (!menu) return null;
  const module = spellingModule();
  const done = () => {
    setMenu(null);
    (document.querySelector("[data-brisle-canvas] textarea") as HTMLElement | null)?.focus();
  };
  const keys = (event: KeyboardEvent) => {
    const items = [...(list.current?.querySelectorAll<HTMLButtonElement>("button:not([disabled])") ?? [])];
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    if (event.key === "Escape") done();
    else if (event.key === "ArrowDown") items[(at + 1) % items.length]?.focus();
    else if (event.key === "ArrowUp") items[(at - 1 + items.length) % items.length]?.focus();
    else return;
    event.preventDefault();
    event.stopPropagation();
  };
  return (
    <ul
      class="menu-items spelling-menu"
      role="menu"
      aria-label={t("ui.spellingOf", { word: menu.word })}
      ref={list}
      style={{ position: "fixed", left: `${menu.left}px`, top: `${menu.top}px` }}
      onKeyDown={keys}
    >
      {menu.suggestions.length === 0 ? (
        <li role="none">
          <button type="button" role="menuitem" class="menu-item" disabled>
            {t("ui.noSuggestions")}
          </button>
        </li>
      ) : (
        menu.suggestions.map((suggestion) => (
          <li role="none" key={suggestion}>
            <button
              type="button"
              role="menuitem"
              class="menu-item spelling-suggestion"
              onClick={() => {
                module?.spellingReplace(menu.para, menu.from, menu.to, suggestion);
                done();
              }}
            >
              {suggestion}
            </button>
          </li>
        ))
      )}
      <li role="separator" class="menu-separator" />
      <li role="none">
        <button
          type="button"
          role="menuitem"
          class="menu-item"
          onClick={() => {
            module?.spellingAddWord(menu.word);
            done();
          }}
        >
          {t("ui.addToDictionary")}
        </button>
      </li>
    </ul>
  );
}
