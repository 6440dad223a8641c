// The commands that open the New Publication and Preferences dialogs, and
// what the New Publication dialog does when a card is chosen. The dialogs
// themselves render from the application state's `dialog` member.

import type { EditorCore } from "../core/core_api.js";
import type { TemplatesApi } from "../core/interface_api.js";
import type { ShellStore } from "../app/app_record.js";
import { confirmDiscard } from "../app/shell_wiring.js";

export const NEW_DIALOG = "new";
export const PREFERENCES_DIALOG = "prefs";

function openDialog(core: EditorCore, id: string): void {
  core.updateAppState(JSON.stringify({ dialog: { id, props: null }, palette: false }));
}

export function closeDialog(core: EditorCore): void {
  core.updateAppState(JSON.stringify({ dialog: null }));
}

export function registerDialogCommands(core: EditorCore, pendingRuns: Promise<unknown>[]): void {
  const commands = [
    { id: "file.new", label: "New…", shortcut: ["mod+n"], category: "file", dialog: NEW_DIALOG },
    { id: "app.preferences", label: "Preferences…", shortcut: ["mod+,"], category: "tools", dialog: PREFERENCES_DIALOG },
  ];
  for (const { dialog, ...record } of commands) {
    core.registerCommand(
      JSON.stringify(record),
      () => {
        openDialog(core, dialog);
        const done = Promise.resolve(true);
        pendingRuns.push(done);
        return done;
      },
      undefined,
    );
  }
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
