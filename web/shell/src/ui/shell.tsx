// The window's content: the boot screen until start-up is done (or its
// failure), then the editor with its toolbar, the active page and the
// notices. Everything shown comes from the core's state record.

import type { ComponentChildren } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import type { EditorCore, EditorState, ImportReportRecord, ReportEntryRecord, Toast } from "../core/core_api.js";
import type { ConfirmRequest, PreferencesContext, ShellActions, ShellStore, ShellView } from "../app/app_record.js";
import { closeDialog, createFromCard, NEW_DIALOG, PREFERENCES_DIALOG } from "../dialogs/dialog_commands.js";
import { NewPublicationDialog } from "../dialogs/new_publication.js";
import { PreferencesDialog } from "../dialogs/preferences.js";
import { t } from "../texts/texts.js";
import type { PagePainter, PageThumbnails } from "../render/page_painter.js";
import { CanvasView } from "../canvas/canvas_view.js";
import { SpellingMenu } from "../spelling/spelling_menu.js";
import { ToolButtons } from "../canvas/tool_buttons.js";
import { MenuBar } from "../menus/menu_bar.js";

export interface ShellProps {
  store: ShellStore;
  execute: (id: string) => void;
}

function BootScreen({ boot }: { boot: NonNullable<ShellView["boot"]> }) {
  return (
    <div class="boot" role="status" aria-live="polite" data-testid="boot">
      <div class="boot-title">{t("app.name")}</div>
      {boot.error !== undefined ? (
        <div class="boot-error" data-testid="boot-error">
          {boot.error}
        </div>
      ) : (
        <>
          <div class="boot-stage" data-testid="boot-stage">
            {boot.stage || t("app.loading")}
          </div>
          <progress class="boot-progress" max={1} value={boot.progress} />
        </>
      )}
    </div>
  );
}

// Buttons show the labels of the command catalogue.
const TOOLBAR = [
  "file.new",
  "file.open",
  "file.save",
  "file.saveAs",
  "file.close",
  "insert.file",
  "edit.undo",
  "edit.redo",
  "app.preferences",
];

function Toolbar({
  state,
  execute,
  children,
}: {
  state: EditorState;
  execute: (id: string) => void;
  children?: ComponentChildren;
}) {
  const commands = new Map(state.commands.map((command) => [command.id, command]));
  return (
    <div class="toolbar" role="toolbar">
      {TOOLBAR.map((id) => commands.get(id))
        .filter((command) => command !== undefined)
        .map((command) => (
          <button
            type="button"
            dir="auto"
            data-command={command.id}
            disabled={!command.enabled}
            onClick={() => execute(command.id)}
          >
            {command.label}
          </button>
        ))}
      {children}
      <FontStatus state={state} />
      <span class="doc-name" data-testid="doc-name">
        {state.suggestedName}
        {state.dirty ? " •" : ""}
      </span>
    </div>
  );
}

// The fonts the open publication gets in another family, from the font
// check after it was opened or imported.
function FontStatus({ state }: { state: EditorState }) {
  const substitutions = state.app.fontSubstitutions;
  if (!substitutions || substitutions.docId !== state.docId || substitutions.entries.length === 0) return null;
  const list = substitutions.entries.map((entry) => `${entry.requested} → ${entry.family}`).join("\n");
  return (
    <span
      class="font-status"
      data-testid="font-status"
      title={`${t("status.fontsSubstitutedTitle")}\n${list}`}
    >
      {t("status.fontsSubstituted", { n: substitutions.entries.length })}
    </span>
  );
}

// One page of the visible spread, painted by the core at the view's zoom;
// painted again on every change and when its pictures arrive.
function PageCanvas({
  painter,
  index,
  pageId,
  zoom,
  version,
  active,
}: {
  painter: PagePainter;
  index: number;
  pageId: string;
  zoom: number;
  version: number;
  active: boolean;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [pictures, setPictures] = useState(0);
  useEffect(() => painter.replayer.onPicture(() => setPictures((count) => count + 1)), [painter]);
  useEffect(() => {
    if (canvas.current) painter.paint(canvas.current, index, zoom, globalThis.devicePixelRatio || 1);
  }, [painter, index, zoom, version, pictures]);
  return (
    <canvas
      ref={canvas}
      class={active ? "page-canvas active" : "page-canvas"}
      data-testid="page"
      data-page-index={index}
      data-page-id={pageId}
    />
  );
}

// The active page or spread, fitted to the window whenever another
// publication comes in.
function PageView({ state, core, painter }: { state: EditorState; core: EditorCore; painter: PagePainter }) {
  const workspace = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const timer = globalThis.setTimeout(() => {
      const element = workspace.current;
      if (element) core.fitToWindow(element.clientWidth, element.clientHeight);
    }, 60);
    return () => globalThis.clearTimeout(timer);
  }, [core, state.docId]);
  const zoom = state.view.zoom || 1;
  return (
    <div class="workspace" ref={workspace} data-testid="workspace">
      <div class="spread" data-testid="spread">
        {state.visiblePages.map((index) => (
          <PageCanvas
            key={state.pages[index]?.id ?? index}
            painter={painter}
            index={index}
            pageId={state.pages[index]?.id ?? ""}
            zoom={zoom}
            version={state.version}
            active={index === state.view.activePage}
          />
        ))}
      </div>
    </div>
  );
}

// Previous and next page (spread by spread), and where the view is.
function PageNavigation({ state, core }: { state: EditorState; core: EditorCore }) {
  const shown = state.visiblePages;
  const first = shown.length > 0 ? Math.min(...shown) : 0;
  const last = shown.length > 0 ? Math.max(...shown) : 0;
  return (
    <span class="page-navigation">
      <button
        type="button"
        data-testid="page-prev"
        aria-label={t("status.prevPage")}
        disabled={first <= 0}
        onClick={() => core.setActivePage(first - 1)}
      >
        ‹
      </button>
      <span data-testid="page-number">
        {t("status.page", { n: state.view.activePage + 1, m: state.pages.length })}
      </span>
      <button
        type="button"
        data-testid="page-next"
        aria-label={t("status.nextPage")}
        disabled={last >= state.pages.length - 1}
        onClick={() => core.setActivePage(last + 1)}
      >
        ›
      </button>
    </span>
  );
}

function PagesPanel({ state, core, thumbnails }: { state: EditorState; core: EditorCore; thumbnails: PageThumbnails }) {
  const [, setDrawn] = useState(0);
  useEffect(() => thumbnails.subscribe(() => setDrawn((count) => count + 1)), [thumbnails]);
  useEffect(() => thumbnails.changed(), [thumbnails, state.version, state.view.activePage]);
  return (
    <nav class="pages-panel" aria-label={t("panel.pages")}>
      {state.pages.map((page, index) => {
        const url = thumbnails.url(page.id);
        return (
          <button
            type="button"
            key={page.id}
            class={index === state.view.activePage ? "thumbnail active" : "thumbnail"}
            data-testid="thumbnail"
            data-page-id={page.id}
            onClick={() => core.setActivePage(index)}
          >
            {url ? <img src={url} alt="" /> : <span class="thumbnail-blank" />}
            <span class="thumbnail-number">{index + 1}</span>
          </button>
        );
      })}
    </nav>
  );
}

function PlainSheet({ state }: { state: EditorState }) {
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
      <div class="placeholder" title={t("placeholder.canvasHint")}>
        {t("placeholder.canvas")}
      </div>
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
        <h2 id="confirm-title">{t("dlg.confirm.unsaved.title")}</h2>
        <p>{t("dlg.confirm.unsaved.body", { name: request.name })}</p>
        <p class="hint">{t("dlg.confirm.unsaved.hint")}</p>
        <div class="dialog-buttons">
          <button type="button" onClick={() => request.resolve("discard")}>
            {t("ui.dontSave")}
          </button>
          <button type="button" onClick={() => request.resolve("cancel")}>
            {t("ui.cancel")}
          </button>
          <button type="button" class="default" autofocus onClick={() => request.resolve("save")}>
            {t("ui.save")}
          </button>
        </div>
      </div>
    </div>
  );
}

// A running import: its text and the Cancel button.
function BusyIndicator({ text, actions }: { text: string; actions: ShellActions | null }) {
  return (
    <div class="dialog-backdrop" data-testid="busy">
      <div class="dialog" role="status" aria-live="polite">
        <p data-testid="busy-text">{text}</p>
        {actions?.importCancellable() ? (
          <div class="dialog-buttons">
            <button type="button" onClick={() => actions.cancelImport()}>
              {t("busy.cancel")}
            </button>
          </div>
        ) : null}
      </div>
    </div>
  );
}

const REPORT_GROUPS: [ReportEntryRecord["severity"], string][] = [
  ["dropped", "dlg.importReport.dropped"],
  ["approx", "dlg.importReport.approx"],
  ["info", "dlg.importReport.info"],
];

function importSummary(report: ImportReportRecord, pages: number): string {
  const name = report.source.fileName;
  return pages === 1 ? t("toast.importedOne", { name }) : t("toast.imported", { n: pages, name });
}

function ImportReportDialog({
  report,
  pages,
  actions,
}: {
  report: ImportReportRecord;
  pages: number;
  actions: ShellActions;
}) {
  return (
    <div class="dialog-backdrop">
      <div class="dialog" role="dialog" aria-modal="true" aria-labelledby="report-title" data-testid="import-report">
        <h2 id="report-title">{t("dlg.importReport.title")}</h2>
        <p>{importSummary(report, pages)}</p>
        {report.entries.length === 0 ? <p>{t("dlg.importReport.empty")}</p> : null}
        {REPORT_GROUPS.map(([severity, heading]) => {
          const entries = report.entries.filter((entry) => entry.severity === severity);
          if (entries.length === 0) return null;
          return (
            <section key={severity}>
              <h3>
                {t(heading)} ({entries.length})
              </h3>
              <ul>
                {entries.map((entry) => (
                  <li key={entry.code} data-code={entry.code}>
                    {entry.message}
                    {entry.count > 1 ? ` ${t("dlg.importReport.times", { n: entry.count })}` : ""}{" "}
                    {entry.pages.length === 0 ? (
                      <span class="hint">{t("dlg.importReport.docWide")}</span>
                    ) : (
                      entry.pages.map((page) => (
                        <button
                          type="button"
                          key={page}
                          title={t("dlg.importReport.goToPage", { n: page + 1 })}
                          onClick={() => actions.setActivePage(page)}
                        >
                          {page + 1}
                        </button>
                      ))
                    )}
                  </li>
                ))}
              </ul>
            </section>
          );
        })}
        <p class="hint">{t("dlg.importReport.hint")}</p>
        <div class="dialog-buttons">
          <button type="button" onClick={() => actions.copyImportReport()}>
            {t("dlg.importReport.copy")}
          </button>
          <button type="button" class="default" onClick={() => actions.closeDialog()}>
            {t("ui.close")}
          </button>
        </div>
      </div>
    </div>
  );
}

// The dialogs of the interface settings and of new publications.
function InterfaceDialogs({
  state,
  store,
  context,
}: {
  state: EditorState;
  store: ShellStore;
  context: PreferencesContext;
}) {
  const core = store.get().drawing?.core ?? null;
  const close = () => core && closeDialog(core);
  if (state.app.dialog?.id === PREFERENCES_DIALOG) return (
      <PreferencesDialog context={context} units={state.publicationUnits ?? "pt"} onClose={close} />
    );
  if (state.app.dialog?.id !== NEW_DIALOG || !core) return null;
  return (
    <NewPublicationDialog
      templates={context.templates}
      locale={context.locale}
      onChoose={(id) =>
        void createFromCard(core, store, context.templates, id, context.locale, context.settings.get().units)
      }
      onClose={close}
    />
  );
}

export function Shell({ store, execute }: ShellProps) {
  const [view, setView] = useState(store.get());
  useEffect(() => store.subscribe(setView), [store]);
  if (view.boot || !view.editor) {
    return <BootScreen boot={view.boot ?? { stage: "", progress: 0 }} />;
  }
  const state = view.editor;
  return (
    <div class="editor" data-testid="editor" data-version={state.version}>
      {view.menuBar ? <MenuBar source={view.menuBar} version={state.version} /> : null}
      <Toolbar state={state} execute={execute}>
        {view.drawing ? <PageNavigation state={state} core={view.drawing.core} /> : null}
        {view.drawing?.canvas ? <ToolButtons state={state} core={view.drawing.core} bindings={view.drawing.canvas} /> : null}
      </Toolbar>
      {view.drawing ? (
        <div class="body">
          <PagesPanel state={state} core={view.drawing.core} thumbnails={view.drawing.thumbnails} />
          {view.drawing.canvas ? (
            <CanvasView state={state} bindings={view.drawing.canvas} />
          ) : (
            <PageView state={state} core={view.drawing.core} painter={view.drawing.painter} />
          )}
        </div>
      ) : (
        <PlainSheet state={state} />
      )}
      <Toasts toasts={state.app.toasts} />
      <SpellingMenu />
      {state.app.dialog?.id === "importReport" && state.app.importReport && view.actions ? (
        <ImportReportDialog report={state.app.importReport} pages={state.pages.length} actions={view.actions} />
      ) : null}
      {view.preferences ? <InterfaceDialogs state={state} store={store} context={view.preferences} /> : null}
      {state.app.busy ? <BusyIndicator text={state.app.busy} actions={view.actions} /> : null}
      {view.confirm ? <ConfirmUnsaved request={view.confirm} /> : null}
    </div>
  );
}
