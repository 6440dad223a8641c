// Start-up: the fixed order in which the editor comes up, with the stage
// text and progress that the boot screen shows, and the fallbacks of each
// step. The core module (editor, font registry, shaping and subsetting,
// container, hyphenation) is one WebAssembly module; the optional modules
// (canvas, renderer, exporter, importer) load beside it and count as
// placeholders when they are absent. Only a failure outside these steps
// stops start-up ("Failed to start: {message}").

import type { BundledFont, CoreFactory, EditorCore, EditorState, Notice } from "../core/core_api.js";
import { textBridge } from "../core/text_bridge.js";
import { canvasBindings } from "../core/canvas_core.js";
import { createHostPlatform, type HostBridge } from "../platform/host_platform.js";
import type { Platform, SystemFont } from "../platform/platform.js";
import { createWebPlatform } from "../platform/web_platform.js";
import type { AppRecord, ShellEditor, ShellStore } from "./app_record.js";
import { FileFlows } from "./file_flows.js";
import { PagePainter, PageThumbnails } from "../render/page_painter.js";
import { confirmDiscard, installShellCommands, wireShell } from "./shell_wiring.js";
import type { CommandsModule } from "../core/commands_core.js";
import type { WorkerLike } from "../import/document_import.js";
import { IMPORT_WORKER_NAME } from "../import/worker_protocol.js";
import { startSpelling, type SpellingModule } from "../spelling/dictionaries.js";

export const STAGE_ENGINE = "Starting typesetting engine…";
export const STAGE_PLUGINS = "Loading plug-ins…";
export const fontsStage = (done: number, total: number) => `Loading fonts (${done}/${total})…`;

// The importers are part of the core module (its import plug-in), so only
// these load beside it.
const OPTIONAL_MODULES = ["canvas", "render", "export"] as const;
type OptionalModule = (typeof OPTIONAL_MODULES)[number];

export interface Settings {
  theme?: string;
  language?: string;
  units?: string;
  systemFonts?: boolean;
  embedFonts?: boolean;
}

export interface BootEnvironment {
  window: Window & typeof globalThis;
  store: ShellStore;
  // Where the bundle's files are, for fetching fonts, patterns and modules.
  baseUrl: string;
  loadCore: () => Promise<CoreFactory>;
  // The optional modules loaded beside the core; none is part of the build yet.
  loadModule?: (name: OptionalModule) => Promise<unknown>;
  onReady?: (app: AppRecord, flows: FileFlows) => void;
}

// The import worker script sits beside the shell's own; a browser that
// refuses it (no module workers, a policy) gets the import on this thread.
function importWorkerFactory(win: Window & typeof globalThis, baseUrl: string): () => WorkerLike | null {
  return () => {
    if (typeof win.Worker !== "function") return null;
    const url = new URL("assets/import-worker.js", baseUrl);
    return new win.Worker(url, { type: "module", name: IMPORT_WORKER_NAME }) as unknown as WorkerLike;
  };
}

let booted: Promise<AppRecord> | null = null;
let published: AppRecord | null = null;

export function app(): AppRecord {
  if (!published) throw new Error("App not bootstrapped");
  return published;
}

export function hasApp(): boolean {
  return published !== null;
}

// A POSIX locale such as "C" is no language tag; the root order serves then.
function localeCollator(language: string): Intl.Collator {
  try {
    return new Intl.Collator(language);
  } catch {
    return new Intl.Collator();
  }
}

function readSettings(win: Window): Settings {
  try {
    const raw = win.localStorage.getItem("brisle.settings");
    return raw ? (JSON.parse(raw) as Settings) : {};
  } catch {
    return {};
  }
}

function choosePlatform(win: Window & typeof globalThis): Platform {
  const host = (win as unknown as { __BRISLE_HOST__?: HostBridge }).__BRISLE_HOST__;
  const platform = host
    ? createHostPlatform(host, win.navigator.platform)
    : createWebPlatform(win, win.localStorage);
  win.document.documentElement.dataset.platform = platform.kind;
  win.document.documentElement.dataset.mac = String(platform.isMac);
  return platform;
}

// Fetches every built-in font file, a few at a time, reporting after each.
async function fetchFonts(
  core: EditorCore,
  fonts: BundledFont[],
  baseUrl: string,
  progress: (done: number) => void,
): Promise<Map<string, Uint8Array>> {
  const fetched = new Map<string, Uint8Array>();
  let next = 0;
  let done = 0;
  async function worker() {
    while (next < fonts.length) {
      const font = fonts[next++]!;
      try {
        const response = await fetch(new URL("fonts/" + font.file, baseUrl));
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        const bytes = new Uint8Array(await response.arrayBuffer());
        core.addFontFile(font.file, bytes);
        fetched.set(font.file, bytes);
      } catch (error) {
        core.noteFontFailure(font.file, error instanceof Error ? error.message : String(error));
      }
      progress(++done);
    }
  }
  await Promise.all(Array.from({ length: 6 }, worker));
  return fetched;
}

// One font face per built-in file for the user interface's own text.
function addFontFaces(win: Window, fonts: BundledFont[], fetched: Map<string, Uint8Array>) {
  const faces = (win.document as Document & { fonts?: FontFaceSet }).fonts;
  if (!faces || typeof FontFace === "undefined") return;
  for (const font of fonts) {
    const bytes = fetched.get(font.file);
    if (!bytes) continue;
    const face = new FontFace(font.family, bytes as BufferSource, {
      weight: String(font.weight),
      style: font.style,
      display: "swap",
    });
    faces.add(face);
    face.load().catch(() => {});
  }
}

function showNotices(core: EditorCore, win: Window) {
  const notices = JSON.parse(core.takeNotifications()) as Notice[];
  for (const notice of notices) {
    win.setTimeout(() => core.dismissNotification(notice.id), notice.durationMs);
  }
}

export function bootstrap(env: BootEnvironment): Promise<AppRecord> {
  if (!booted) {
    booted = start(env).catch((error: unknown) => {
      const message = error instanceof Error ? error.message : String(error);
      env.store.set({ boot: { stage: "", progress: 0, error: `Failed to start: ${message}` } });
      throw error;
    });
  }
  return booted;
}

async function start(env: BootEnvironment): Promise<AppRecord> {
  const { window: win, store, baseUrl } = env;
  const report = (stage: string, progress: number) => store.set({ boot: { stage, progress } });

  const settings = readSettings(win);
  win.document.documentElement.dataset.theme = settings.theme ?? "light";
  win.document.documentElement.lang = settings.language ?? "en";

  const platform = choosePlatform(win);

  report(STAGE_ENGINE, 0.05);
  const modules = new Map<OptionalModule, Promise<unknown>>();
  for (const name of OPTIONAL_MODULES) {
    const loading = (env.loadModule ? env.loadModule(name) : Promise.resolve(null)).catch(() => null);
    modules.set(
      name,
      loading.then((module) => {
        if (!module) console.warn(`[brisle] ${name} failed to load; using placeholder`);
        return module;
      }),
    );
  }

  const factory = await env.loadCore();
  const module = await factory();
  const core = new module.EditorCore();
  core.setTextBridge(textBridge);
  core.setHyphenationFetcher((key) => {
    fetch(new URL(`hyphenation/${key}.bhyp`, baseUrl))
      .then(async (response) => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        core.deliverHyphenation(key, new Uint8Array(await response.arrayBuffer()), "");
      })
      .catch((error: unknown) => core.deliverHyphenation(key, undefined, String(error)));
  });

  const integrations: Record<string, "ok" | "placeholder"> = {};
  let families: string[] | null = null;
  let fontWarning: string | null = null;
  if (core.startTypesetting()) {
    integrations.typesetting = "ok";
    const fonts = JSON.parse(core.bundledFonts()) as BundledFont[];
    report(fontsStage(0, fonts.length), 0.15);
    const fetched = await fetchFonts(core, fonts, baseUrl, (done) =>
      report(fontsStage(done, fonts.length), 0.15 + (done / fonts.length) * 0.7),
    );
    const registered = JSON.parse(core.registerBundledFonts()) as {
      families: string[];
      failed: { file: string; error: string }[];
    };
    families = registered.families;
    addFontFaces(win, fonts, fetched);
    if (registered.failed.length > 0) {
      for (const failure of registered.failed) {
        console.warn(`[brisle] font ${failure.file} failed: ${failure.error}`);
      }
      fontWarning = `Some fonts failed to load: ${registered.failed.map((f) => f.file).join(", ")}`;
    }
  } else {
    console.error("[brisle] typesetting engine unavailable");
    integrations.typesetting = "placeholder";
  }

  report(STAGE_PLUGINS, 0.9);
  const loaded = new Map<OptionalModule, unknown>();
  for (const [name, promise] of modules) loaded.set(name, await promise);
  for (const name of ["canvas", "render", "export"] as const) {
    integrations[name] = loaded.get(name) ? "ok" : "placeholder";
  }

  const created = JSON.parse(
    core.createEditor(
      JSON.stringify({ locale: win.navigator.language || "en-GB", units: settings.units ?? "auto" }),
    ),
  ) as { error?: string };
  if (created.error !== undefined) throw new Error(created.error);
  if (fontWarning !== null) core.notify(fontWarning, "warning", 0);

  const execute = async (id: string, argument?: unknown) => {
    pendingRuns.length = 0;
    const ran = core.execute(id, JSON.stringify(argument ?? null));
    for (const run of pendingRuns.splice(0)) await run;
    return ran;
  };
  const pendingRuns: Promise<unknown>[] = [];
  const editor: ShellEditor = {
    core,
    state: () => JSON.parse(core.state()) as EditorState,
    execute,
  };

  // Installed fonts are listed once per start, only under the host and with
  // the setting on; the font menus and the font check share the list.
  let installed: Promise<SystemFont[]> | null = null;
  const systemFonts = () => {
    if (platform.kind !== "host" || settings.systemFonts === false || !core.hasFonts()) return Promise.resolve([]);
    installed ??= platform.listSystemFonts().catch((error: unknown) => {
      console.warn("[brisle] could not list system fonts", error);
      return [];
    });
    return installed;
  };

  const flows = new FileFlows({
    core,
    platform,
    confirmDiscard: () => confirmDiscard(core, store),
    embedFonts: () => settings.embedFonts !== false,
    systemFonts,
    createImportWorker: importWorkerFactory(win, baseUrl),
    refreshRecent: async () => {
      try {
        core.updateAppState(JSON.stringify({ recent: await platform.recentFiles() }));
      } catch (error) {
        console.warn("[brisle] could not read the recent files", error);
      }
    },
  });

  // Hyphenation patterns for the languages of the publication; failures
  // leave those languages unhyphenated.
  const prepareLanguages = () =>
    new Promise<void>((resolve) =>
      core.prepareLanguages((resultJson) => {
        const result = JSON.parse(resultJson) as { failed: string[]; error: string };
        if (result.failed.length > 0) console.warn("[brisle] engine.prepare failed", result.error);
        resolve();
      }),
    );
  report(STAGE_ENGINE, 0.95);
  await prepareLanguages();

  const painter = new PagePainter(core);
  const drawing = {
    core,
    painter,
    thumbnails: new PageThumbnails(core, painter, win),
    canvas: canvasBindings(module),
  };
  const record: AppRecord = {
    editor,
    fonts: families ? { families } : null,
    platform,
    canvas: null,
    render: drawing,
    exporter: null,
    importer: null,
  };
  published = record;

  // The catalogue's command functions are module functions of the core.
  const commands = module as unknown as CommandsModule;
  const clipboard = installShellCommands(commands, core, flows, platform, pendingRuns, store, win);
  // The import plug-in is part of the core module.
  integrations.import = core.importPluginLoaded() ? "ok" : "placeholder";

  if (families && platform.kind === "host" && settings.systemFonts !== false) {
    const known = new Set(families.map((family) => family.toLowerCase()));
    void systemFonts().then((fonts) => {
      const collator = localeCollator(win.navigator.language);
      const extra = [...new Set(fonts.map((font) => font.family))]
        .filter((family) => !known.has(family.toLowerCase()))
        .sort(collator.compare);
      core.updateAppState(JSON.stringify({ systemFamilies: extra }));
    });
  }

  // Languages a new version brings get their hyphenation patterns, 120 ms
  // after the publication last changed.
  let languageTimer: number | null = null;
  const spellingState = startSpelling(module as unknown as SpellingModule, baseUrl);
  core.subscribe(() => {
    showNotices(core, win);
    store.set({ editor: editor.state() });
    spellingState(store.get().editor);
    if (languageTimer !== null) win.clearTimeout(languageTimer);
    languageTimer = win.setTimeout(() => {
      languageTimer = null;
      void prepareLanguages();
    }, 120);
  });
  core.updateAppState(JSON.stringify({ boot: null, integrations }));
  const actions = {
    importCancellable: () => flows.importRunning,
    cancelImport: () => flows.cancelImport(),
    closeDialog: () => core.updateAppState(JSON.stringify({ dialog: null })),
    copyImportReport: () => {
      const text = core.importReportText();
      const clipboard = win.navigator.clipboard;
      (clipboard ? clipboard.writeText(text) : Promise.reject(new Error("no clipboard"))).then(
        () => core.notify("Import report copied to the clipboard.", "success", 0),
        () => core.notify("Could not copy to the clipboard.", "error", 0),
      );
    },
    setActivePage: (index: number) => core.setActivePage(index),
  };
  store.set({ boot: null, editor: editor.state(), drawing, actions });
  showNotices(core, win);
  (win as unknown as { brisle: AppRecord }).brisle = record;

  wireShell(record, flows, store, commands, clipboard);
  env.onReady?.(record, flows);
  return record;
}
