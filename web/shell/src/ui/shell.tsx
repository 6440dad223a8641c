// The window's content: the boot screen until start-up is done (or its
// failure), then the editor with its toolbar, the active page and the
// notices. Everything shown comes from the core's state record.

import { useEffect, useState } from "preact/hooks";
import type { EditorState, Toast } from "../core/core_api.js";
import type { ConfirmRequest, ShellStore, ShellView } from "../app/app_record.js";

export interface ShellProps {
  store: ShellStore;
  execute: (id: string) => void;
}

function BootScreen({ boot }: { boot: NonNullable<ShellView["boot"]> }) {
  return (
    <div class="boot" role="status" aria-live="polite" data-testid="boot">
      <div class="boot-title">Brisle DTP</div>
      {boot.error !== undefined ? (
        <div class="boot-error" data-testid="boot-error">
          {boot.error}
        </div>
      ) : (
        <>
          <div class="boot-stage" data-testid="boot-stage">
            {boot.stage}
          </div>
          <progress class="boot-progress" max={1} value={boot.progress} />
        </>
      )}
    </div>
  );
}

const TOOLBAR: [string, string][] = [
  ["file.close", "New"],
  ["file.open", "Open…"],
  ["file.save", "Save"],
  ["file.saveAs", "Save As…"],
  ["edit.undo", "Undo"],
  ["edit.redo", "Redo"],
];

function Toolbar({ state, execute }: { state: EditorState; execute: (id: string) => void }) {
  const enabled = new Map(state.commands.map((command) => [command.id, command.enabled]));
  return (
    <div class="toolbar" role="toolbar">
      {TOOLBAR.filter(([id]) => enabled.has(id)).map(([id, label]) => (
        <button type="button" data-command={id} disabled={!enabled.get(id)} onClick={() => execute(id)}>
          {label}
        </button>
      ))}
      <span class="doc-name" data-testid="doc-name">
        {state.suggestedName}
        {state.dirty ? " •" : ""}
      </span>
    </div>
  );
}

// The page as a plain sheet of its size; painting it needs the page scene.
function PageSheet({ state }: { state: EditorState }) {
  const page = state.pages[state.view.activePage] ?? state.pages[0];
  if (!page) return null;
  const zoom = state.view.zoom || 1;
  return (
    <div class="workspace">
      <div
        class="page-sheet"
        data-testid="page"
        data-page-id={page.id}
        style={{ width: `${page.width * zoom}px`, height: `${page.height * zoom}px` }}
      />
      <div class="placeholder">Canvas engine loading…</div>
    </div>
  );
}

function Toasts({ toasts }: { toasts: Toast[] }) {
  return (
    <div class="toasts" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} class={`toast toast-${toast.kind}`} data-kind={toast.kind} role="status">
          {toast.text}
        </div>
      ))}
    </div>
  );
}

function ConfirmUnsaved({ request }: { request: ConfirmRequest }) {
  return (
    <div class="dialog-backdrop">
      <div class="dialog" role="dialog" aria-modal="true" aria-labelledby="confirm-title">
        <h2 id="confirm-title">Save changes?</h2>
        <p>Do you want to save the changes you made to “{request.name}”?</p>
        <p class="hint">Your changes will be lost if you don't save them.</p>
        <div class="dialog-buttons">
          <button type="button" onClick={() => request.resolve("discard")}>
            Don't Save
          </button>
          <button type="button" onClick={() => request.resolve("cancel")}>
            Cancel
          </button>
          <button type="button" class="default" autofocus onClick={() => request.resolve("save")}>
            Save
          </button>
        </div>
      </div>
    </div>
  );
}

export function Shell({ store, execute }: ShellProps) {
  const [view, setView] = useState(store.get());
  useEffect(() => store.subscribe(setView), [store]);
  if (view.boot || !view.editor) {
    return <BootScreen boot={view.boot ?? { stage: "Loading…", progress: 0 }} />;
  }
  const state = view.editor;
  return (
    <div class="editor" data-testid="editor" data-version={state.version}>
      <Toolbar state={state} execute={execute} />
      <PageSheet state={state} />
      <Toasts toasts={state.app.toasts} />
      {view.confirm ? <ConfirmUnsaved request={view.confirm} /> : null}
    </div>
  );
}
