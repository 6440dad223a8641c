// The canvas's tools and view controls in the toolbar, until the ribbon
// takes them over: each button only names a tool or a view command.

import type { EditorCore, EditorState } from "../core/core_api.js";
import type { CanvasBindings } from "../core/canvas_core.js";
import { t } from "../texts/texts.js";

// Tool ids and the keys of their button labels.
const TOOLS: [string, string][] = [
  ["select", "ui.toolSelect"],
  ["text", "ui.toolText"],
  ["image", "ui.toolImage"],
  ["table", "ui.toolTable"],
  ["rect", "ui.toolRect"],
  ["ellipse", "ui.toolEllipse"],
  ["line", "ui.toolLine"],
  ["hand", "ui.toolHand"],
  ["zoom", "ui.toolZoom"],
];

export function ToolButtons({
  state,
  core,
  bindings,
}: {
  state: EditorState;
  core: EditorCore;
  bindings: CanvasBindings;
}) {
  const spread = state.view.spread === "two-page";
  return (
    <span class="tool-buttons" role="group" aria-label={t("ui.tools")}>
      {TOOLS.map(([id, key]) => (
        <button type="button" data-tool={id} aria-pressed={state.tool === id} onClick={() => core.setTool(id)}>
          {t(key)}
        </button>
      ))}
      <button type="button" data-view="fitPage" onClick={() => bindings.fit("page")}>
        {t("ui.fitPage")}
      </button>
      <button type="button" data-view="fitWidth" onClick={() => bindings.fit("width")}>
        {t("ui.fitWidth")}
      </button>
      <button
        type="button"
        data-view="spread"
        aria-pressed={spread}
        onClick={() => core.setView(JSON.stringify({ spread: spread ? "single" : "two-page" }))}
      >
        {t("ui.spreads")}
      </button>
      <span class="zoom-readout" data-testid="zoom">
        {Math.round((state.view.zoom || 1) * 100)}%
      </span>
    </span>
  );
}
