// The core's bindings for the interface text catalogue, the settings and
// the templates (web/core/src/texts_api.cpp, settings_api.cpp,
// templates_api.cpp): module-level functions of the core module.

import type { PageCommands } from "../render/command_replay.js";

export interface TextsApi {
  // Parameters as a JSON object of strings and numbers, or "".
  interfaceText(key: string, parametersJson: string): string;
  interfaceLanguages(): string;
  setInterfaceLanguage(id: string): string;
}

export interface SettingsApi {
  settingsKey(): string;
  loadSettings(present: boolean, storedText: string): string;
  mergeSettings(currentJson: string, partialJson: string): string;
  effectiveTheme(settingsJson: string, systemPrefersDark: boolean): string;
  effectiveUnits(settingsJson: string, locale: string): string;
  // {themes, units}: the values the preferences offer.
  settingsChoices(): string;
  // A length in points as a measurement field of `unit` shows it, and the
  // points a typed measurement means (NaN for none).
  lengthText(points: number, unit: string): string;
  lengthPoints(text: string, current: number, unit: string): number;
}

export interface TemplatesApi {
  templateList(): string;
  templateThumbnail(id: string, locale: string, maxWidth: number, maxHeight: number): PageCommands | null;
  // `units` from the settings; "auto" keeps the locale's.
  openTemplate(id: string, locale: string, units: string): boolean;
  openBlankPublication(locale: string, units: string): boolean;
}

export type InterfaceApi = TextsApi & SettingsApi & TemplatesApi;

export interface InterfaceLanguage {
  id: string;
  name: string;
  dir: "ltr" | "rtl";
}

export interface TemplateCard {
  id: string;
  name: string;
  description: string;
  accent: string;
}

// The record of "brisle.settings" as the core validated it.
export interface Settings {
  theme: "system" | "light" | "dark";
  units: string;
  uiLanguage: string;
  embedFonts: boolean;
  systemFonts: boolean;
  leftPanelOpen: boolean;
  rightPanelOpen: boolean;
  ribbonCollapsed: boolean;
  nudgeFine: number;
  nudgeNormal: number;
  nudgeCoarse: number;
  snapTolerance: number;
  anchor: string;
  measurementBar: boolean;
  measurementPos: { x: number; y: number } | null;
  keepMultipleOf4: boolean;
  [unknown: string]: unknown;
}
