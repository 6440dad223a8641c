// Preferences: theme, default units, interface language, the nudge steps,
// the snapping distance and the two font choices. Every change applies at
// once, so the dialog has only Close.

import type { Settings } from "../core/interface_api.js";
import type { PreferencesContext } from "../app/app_record.js";
import { interfaceLanguages, t } from "../texts/texts.js";

interface Choices {
  themes: Settings["theme"][];
  units: string[];
}

const NUDGES = [
  ["nudgeFine", "dlg.prefs.nudgeFine"],
  ["nudgeNormal", "dlg.prefs.nudgeNormal"],
  ["nudgeCoarse", "dlg.prefs.nudgeCoarse"],
] as const;

function numberOf(input: EventTarget | null): number | null {
  const value = Number((input as HTMLInputElement | null)?.value);
  return Number.isFinite(value) ? value : null;
}

// A labelled list of [value, text] choices for one setting.
function ChoiceField({
  setting,
  label,
  value,
  options,
  onChoose,
  autofocus = false,
}: {
  setting: string;
  label: string;
  value: string;
  options: [string, string][];
  onChoose: (value: string) => void;
  autofocus?: boolean;
}) {
  const id = `prefs-${setting}`;
  return (
    <>
      <label for={id}>{label}</label>
      <select
        id={id}
        data-setting={setting}
        autofocus={autofocus}
        value={value}
        onChange={(event) => onChoose((event.currentTarget as HTMLSelectElement).value)}
      >
        {options.map(([choice, text]) => (
          <option value={choice} key={choice}>
            {text}
          </option>
        ))}
      </select>
    </>
  );
}

export function PreferencesDialog({
  context,
  units,
  onClose,
}: {
  context: PreferencesContext;
  // The open publication's units, which the nudge steps are shown in.
  units: string;
  onClose: () => void;
}) {
  const { settings } = context;
  const current = settings.get();
  const choices = JSON.parse(context.choices.settingsChoices()) as Choices;
  const update = (partial: Partial<Settings>) => settings.update(partial);
  const hostOnly = context.platformKind !== "host";
  return (
    <div class="dialog-backdrop">
      <div class="dialog preferences" role="dialog" aria-modal="true" aria-labelledby="prefs-title" data-testid="preferences">
        <h2 id="prefs-title">{t("dlg.prefs.title")}</h2>
        <div class="form-grid">
          <ChoiceField
            setting="uiLanguage"
            label={t("dlg.prefs.language")}
            value={current.uiLanguage}
            options={interfaceLanguages().map((language) => [language.id, language.name])}
            onChoose={(uiLanguage) => update({ uiLanguage })}
            autofocus
          />
          <ChoiceField
            setting="theme"
            label={t("dlg.prefs.theme")}
            value={current.theme}
            options={choices.themes.map((theme) => [theme, t(`dlg.prefs.theme.${theme}`)])}
            onChoose={(theme) => update({ theme: theme as Settings["theme"] })}
          />
          <ChoiceField
            setting="units"
            label={t("dlg.prefs.units")}
            value={current.units}
            options={choices.units.map((unit) => [unit, unit === "auto" ? t("dlg.prefs.units.auto") : unit])}
            onChoose={(units) => update({ units })}
          />
        </div>
        <fieldset>
          <legend>{t("dlg.prefs.nudge")}</legend>
          <div class="form-grid">
            {NUDGES.map(([key, label]) => (
              <>
                <label for={`prefs-${key}`}>{t(label)}</label>
                <input
                  id={`prefs-${key}`}
                  data-setting={key}
                  type="text"
                  value={context.choices.lengthText(current[key], units)}
                  onChange={(event) => {
                    const input = event.currentTarget as HTMLInputElement;
                    const points = context.choices.lengthPoints(input.value, current[key], units);
                    if (Number.isFinite(points)) update({ [key]: points });
                    // A value the settings refuse shows the kept one again.
                    input.value = context.choices.lengthText(settings.get()[key], units);
                  }}
                />
              </>
            ))}
            <label for="prefs-snap">{t("dlg.prefs.snapTolerance")}</label>
            <input
              id="prefs-snap"
              data-setting="snapTolerance"
              type="number"
              min={1}
              max={40}
              step={1}
              value={current.snapTolerance}
              onChange={(event) => {
                const value = numberOf(event.currentTarget);
                if (value !== null) update({ snapTolerance: value });
              }}
            />
          </div>
        </fieldset>
        <label class="check">
          <input
            type="checkbox"
            data-setting="embedFonts"
            checked={current.embedFonts}
            onChange={(event) => update({ embedFonts: (event.currentTarget as HTMLInputElement).checked })}
          />
          {t("dlg.prefs.embedFonts")}
        </label>
        <label class="check" title={hostOnly ? t("dlg.prefs.hostOnly") : undefined}>
          <input
            type="checkbox"
            data-setting="systemFonts"
            disabled={hostOnly}
            checked={current.systemFonts}
            onChange={(event) => update({ systemFonts: (event.currentTarget as HTMLInputElement).checked })}
          />
          {t("dlg.prefs.systemFonts")}
        </label>
        <p class="hint">{t("dlg.prefs.restart")}</p>
        <div class="dialog-buttons">
          <button type="button" class="default" data-testid="prefs-close" onClick={onClose}>
            {t("ui.close")}
          </button>
        </div>
      </div>
    </div>
  );
}
