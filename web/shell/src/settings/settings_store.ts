// The user's preferences for this window: read once from the platform's
// key-value store, validated by the core, written back whole after every
// change. A store that cannot be read or written (private browsing, a full
// quota) leaves the defaults or the in-memory record; the user is never
// shown an error for it. Theme and interface language are applied to the
// document whenever the record changes, and "system" follows the desktop's
// dark or light preference as it changes.

import type { Settings, SettingsApi, TextsApi } from "../core/interface_api.js";
import type { KeyValueStore } from "../platform/platform.js";
import { applyInterfaceLanguage } from "../texts/texts.js";

type Listener = (settings: Settings) => void;

export class SettingsStore {
  private text: string;
  private record: Settings;
  private readonly listeners = new Set<Listener>();
  private readonly darkQuery: MediaQueryList | null;

  constructor(
    private readonly api: SettingsApi & TextsApi,
    private readonly storage: KeyValueStore | null,
    private readonly win: Window,
  ) {
    let stored: string | null = null;
    try {
      stored = storage?.getItem(api.settingsKey()) ?? null;
    } catch {
      stored = null;
    }
    this.text = api.loadSettings(stored !== null, stored ?? "");
    this.record = JSON.parse(this.text) as Settings;
    this.darkQuery = typeof win.matchMedia === "function" ? win.matchMedia("(prefers-color-scheme: dark)") : null;
    this.darkQuery?.addEventListener("change", () => this.apply());
  }

  get(): Settings {
    return this.record;
  }

  update(partial: Partial<Settings>): void {
    this.text = this.api.mergeSettings(this.text, JSON.stringify(partial));
    this.record = JSON.parse(this.text) as Settings;
    try {
      this.storage?.setItem(this.api.settingsKey(), this.text);
    } catch {
      // The change still holds for this window.
    }
    this.apply();
    for (const listener of Array.from(this.listeners)) listener(this.record);
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // Theme and interface language on the document.
  apply(): void {
    const doc = this.win.document;
    doc.documentElement.dataset.theme = this.api.effectiveTheme(this.text, this.darkQuery?.matches ?? false);
    applyInterfaceLanguage(doc, this.record.uiLanguage);
  }

  // The units a new publication gets in this locale.
  unitsFor(locale: string): string {
    return this.api.effectiveUnits(this.text, locale);
  }
}
