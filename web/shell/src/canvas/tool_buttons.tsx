// The canvas's tools and view controls in the toolbar, until the ribbon
// takes them over: each button only names a tool or a view command.

import type { EditorCore, EditorState } from "../core/core_api.js";
import type { CanvasBindings } from "../core/canvas_core.js";

const TOOLS: [string, string][] = [
  ["select", "Select"],
  ["text", "Text box"],
  ["image", "Picture frame"],
  ["table", "Table"],
  ["rect", "Rectangle"],
  ["ellipse", "Ellipse"],
  ["line", "Line"],
  ["hand", "Hand"],
  ["zoom", "Zoom"],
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
    <span class="tool-buttons" role="group" aria-label="Tools">
      {TOOLS.map(([id, label]) => (
        <button type="button" data-tool={id} aria-pressed={state.tool === id} onClick={() => core.setTool(id)}>
          {label}
        </button>
      ))}
      <button type="button" data-view="fitPage" onClick={() => bindings.fit("page")}>
        Fit page
      </button>
      <button type="button" data-view="fitWidth" onClick={() => bindings.fit("width")}>
        Fit width
      </button>
      <button
        type="button"
        data-view="spread"
        aria-pressed={spread}
        onClick={() => core.setView(JSON.stringify({ spread: spread ? "single" : "two-page" }))}
      >
        Spreads
      </button>
      <span class="zoom-readout" data-testid="zoom">
        {Math.round((state.view.zoom || 1) * 100)}%
      </span>
    </span>
  );
}
