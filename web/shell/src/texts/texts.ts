// Interface texts: `t` asks the core's catalogue for the text of a key in
// the interface language, with its "{name}" placeholders filled. Until the
// core module is there every text is empty, so nothing English flashes up
// before an Arabic interface.

import type { InterfaceLanguage, TextsApi } from "../core/interface_api.js";

let texts: TextsApi | null = null;

export type TextParameters = Record<string, string | number>;

export function installTexts(api: TextsApi): void {
  texts = api;
}

export function t(key: string, parameters?: TextParameters): string {
  if (!texts) return "";
  return texts.interfaceText(key, parameters ? JSON.stringify(parameters) : "");
}

export function interfaceLanguages(): InterfaceLanguage[] {
  return texts ? (JSON.parse(texts.interfaceLanguages()) as InterfaceLanguage[]) : [];
}

// Makes `id` the interface language (English for an unknown one) and sets
// the document's language and direction, which mirror the whole layout.
export function applyInterfaceLanguage(doc: Document, id: string): InterfaceLanguage | null {
  if (!texts) return null;
  const language = JSON.parse(texts.setInterfaceLanguage(id)) as InterfaceLanguage;
  doc.documentElement.lang = language.id;
  doc.documentElement.dir = language.dir;
  return language;
}
