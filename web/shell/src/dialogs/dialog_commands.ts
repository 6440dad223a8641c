// The New Publication and Preferences dialogs (the catalogue's "file.new"
// and "app.preferences" open them), and what the New Publication dialog
// does when a card is chosen. The dialogs themselves render from the
// application state's `dialog` member.

import type { EditorCore } from "../core/core_api.js";
import type { TemplatesApi } from "../core/interface_api.js";
import type { ShellStore } from "../app/app_record.js";
import { confirmDiscard } from "../app/shell_wiring.js";

export const NEW_DIALOG = "new";
export const PREFERENCES_DIALOG = "prefs";

export function closeDialog(core: EditorCore): void {
  core.updateAppState(JSON.stringify({ dialog: null }));
}

// A template or the blank page replaces the publication once the unsaved
// changes are dealt with; cancelling that question keeps the dialog open.
export async function createFromCard(
  core: EditorCore,
  store: ShellStore,
  templates: TemplatesApi,
  templateId: string | null,
  locale: string,
  units: string,
): Promise<void> {
  if (!(await confirmDiscard(core, store))) return;
  if (templateId === null) templates.openBlankPublication(locale, units);
  else templates.openTemplate(templateId, locale, units);
}
