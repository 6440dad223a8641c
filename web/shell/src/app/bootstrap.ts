// Start-up: the fixed order in which the editor comes up, with the stage
// text and progress that the boot screen shows, and the fallbacks of each
// step. The core module (editor, font registry, shaping and subsetting,
// container, hyphenation) is one WebAssembly module; the optional modules
// (canvas, renderer, exporter, importer) load beside it and count as
// placeholders when they are absent. Only a failure outside these steps
// stops start-up ("Failed to start: {message}").

import type { BundledFont, CoreFactory, EditorCore, EditorState, Notice } from "../core/core_api.js";
import { fetchFontFile, laterFontsOf, type LaterFonts } from "../core/font_loading.js";
import { pagesApi, type PagesModule } from "../core/pages_api.js";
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
import type { KeyValueStore } from "../platform/platform.js";
import { memoryStore } from "../platform/web_platform.js";
import { SettingsStore } from "../settings/settings_store.js";
import { installTexts, t } from "../texts/texts.js";
import { startSpelling, type SpellingModule } from "../spelling/dictionaries.js";

const stageEngine = () => t("app.loadingEngine");
const stagePlugins = () => t("app.loadingPlugins");
const fontsStage = (done: number, total: number) => t("app.loadingFonts", { done, total });

// The importers are part of the core module (its import plug-in), so only
// these load beside it.
const OPTIONAL_MODULES = ["canvas", "render", "export"] as const;
type OptionalModule = (typeof OPTIONAL_MODULES)[number];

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

// Local storage may be refused outright (a policy, an opaque origin).
function webViewStorage(win: Window): KeyValueStore | null {
  try {
    return win.localStorage;
  } catch {
    return null;
  }
}

function choosePlatform(win: Window & typeof globalThis): Platform {
  const host = (win as unknown as { __BRISLE_HOST__?: HostBridge }).__BRISLE_HOST__;
  const storage = webViewStorage(win);
  const platform = host
    ? createHostPlatform(host, win.navigator.platform, storage)
    : createWebPlatform(win, storage ?? memoryStore());
  win.document.documentElement.dataset.platform = platform.kind;
  win.document.documentElement.dataset.mac = String(platform.isMac);
  return platform;
}

// Fetches every built-in font file, a few at a time, reporting after each.
async function fetchFonts(
  core: EditorCore,
  fonts: BundledFont[],
  baseUrl: string,
  gzipCopies: boolean,
  progress: (done: number) => void,
): Promise<Map<string, Uint8Array>> {
  const fetched = new Map<string, Uint8Array>();
  let next = 0;
  let done = 0;
  async function worker() {
    while (next < fonts.length) {
      const font = fonts[next++]!;
      try {
        const bytes = await fetchFontFile(new URL("fonts/" + font.file, baseUrl), gzipCopies);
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

// The faces the start-up left for later, group after group: each group is
// fetched together and registered in list order, so that the family order
// stays the list's. Resolves with the families once all are in (failures
// end in a warning).
async function loadLaterFonts(
  core: EditorCore,
  later: LaterFonts,
  fonts: BundledFont[],
  baseUrl: string,
  gzipCopies: boolean,
  win: Window,
): Promise<string[] | null> {
  const failed: string[] = [];
  let families: string[] | null = null;
  for (const group of later.groups) {
    const fetches = group.map((file) => fetchFontFile(new URL("fonts/" + file, baseUrl), gzipCopies));
    const fetched = new Map<string, Uint8Array>();
    for (const [index, file] of group.entries()) {
      try {
        const bytes = await fetches[index]!;
        const result = JSON.parse(later.register(bytes)) as { families?: string[]; error?: string };
        if (result.error !== undefined) throw new Error(result.error);
        families = result.families ?? families;
        fetched.set(file, bytes);
      } catch (error) {
        console.warn(`[brisle] font ${file} failed: ${error instanceof Error ? error.message : String(error)}`);
        failed.push(file);
      }
    }
    addFontFaces(win, fonts, fetched);
  }
  if (failed.length > 0) core.notify(t("toast.fontsMissing", { list: failed.join(", ") }), "warning", 0);
  return families;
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
      env.store.set({ boot: { stage: "", progress: 0, error: t("app.failedToStart", { message }) } });
      throw error;
    });
  }
  return booted;
}

async function start(env: BootEnvironment): Promise<AppRecord> {
  const { window: win, store, baseUrl } = env;
  const report = (stage: string, progress: number) => store.set({ boot: { stage, progress } });

  const platform = choosePlatform(win);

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
  // Texts and settings first: the boot screen speaks the chosen language.
  installTexts(module);
  const settings = new SettingsStore(module, platform.storage, win);
  settings.apply();
  report(stageEngine(), 0.05);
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
  // Over a network only the faces a new publication needs are waited for.
  // The desktop host serves the bundle from memory, so there every face is
  // registered at start-up as before (its web view also fails to catch the
  // C++ exception a face not yet fetched raises in registerBundledFonts).
  const overNetwork = platform.kind !== "host";
  const gzipCopies = overNetwork;
  const later = overNetwork ? laterFontsOf(module) : null;
  const laterFiles = new Set(later?.groups.flat() ?? []);
  let fonts: BundledFont[] = [];
  if (core.startTypesetting()) {
    integrations.typesetting = "ok";
    fonts = JSON.parse(core.bundledFonts()) as BundledFont[];
    const startFonts = fonts.filter((font) => !laterFiles.has(font.file));
    report(fontsStage(0, startFonts.length), 0.15);
    const fetched = await fetchFonts(core, startFonts, baseUrl, gzipCopies, (done) =>
      report(fontsStage(done, startFonts.length), 0.15 + (done / startFonts.length) * 0.7),
    );
    const registered = JSON.parse(core.registerBundledFonts()) as {
      families: string[];
      failed: { file: string; error: string }[];
    };
    families = registered.families;
    addFontFaces(win, startFonts, fetched);
    registered.failed = registered.failed.filter((failure) => !laterFiles.has(failure.file));
    if (registered.failed.length > 0) {
      for (const failure of registered.failed) {
        console.warn(`[brisle] font ${failure.file} failed: ${failure.error}`);
      }
      fontWarning = t("toast.fontsMissing", { list: registered.failed.map((f) => f.file).join(", ") });
    }
  } else {
    console.error("[brisle] typesetting engine unavailable");
    integrations.typesetting = "placeholder";
  }

  report(stagePlugins(), 0.9);
  const loaded = new Map<OptionalModule, unknown>();
  for (const [name, promise] of modules) loaded.set(name, await promise);
  for (const name of ["canvas", "render", "export"] as const) {
    integrations[name] = loaded.get(name) ? "ok" : "placeholder";
  }

  const created = JSON.parse(
    core.createEditor(
      JSON.stringify({ locale: win.navigator.language || "en-GB", units: settings.get().units }),
    ),
  ) as { error?: string };
  if (created.error !== undefined) throw new Error(created.error);
  if (fontWarning !== null) core.notify(fontWarning, "warning", 0);
  const laterFonts =
    later && families ? loadLaterFonts(core, later, fonts, baseUrl, gzipCopies, win) : Promise.resolve(null);

  // A command may open, import or export text in any face: it runs once
  // the faces left for later are in.
  let fontsIn = false;
  const execute = async (id: string, argument?: unknown) => {
    if (!fontsIn) {
      await laterFonts;
      fontsIn = true;
    }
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
  // the setting on; the font menus and the font check share the list. Both
  // come after the built-in faces left for later, so that the font check of
  // a file opened early sees every built-in face.
  let installed: Promise<SystemFont[]> | null = null;
  const systemFonts = async (): Promise<SystemFont[]> => {
    await laterFonts;
    if (platform.kind !== "host" || !settings.get().systemFonts || !core.hasFonts()) return [];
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
    embedFonts: () => settings.get().embedFonts,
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
  report(stageEngine(), 0.95);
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
    pages: pagesApi(module as unknown as PagesModule),
  };
  published = record;
  // Exports wait for this, so they never show text in a stand-in face.
  record.laterFonts = laterFonts.then((all) => {
    if (all && record.fonts) record.fonts.families = all;
  });

  // The catalogue's command functions are module functions of the core.
  const commands = module as unknown as CommandsModule;
  const clipboard = installShellCommands(commands, core, flows, platform, pendingRuns, store, win);
  const locale = win.navigator.language || "en-GB";
  // The import plug-in is part of the core module.
  integrations.import = core.importPluginLoaded() ? "ok" : "placeholder";

  if (families && platform.kind === "host" && settings.get().systemFonts) {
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
        () => core.notify(t("toast.reportCopied"), "success", 0),
        () => core.notify(t("toast.copyFailed"), "error", 0),
      );
    },
    setActivePage: (index: number) => core.setActivePage(index),
  };
  // A changed language or theme re-renders every text.
  settings.subscribe(() => store.set({ editor: editor.state() }));
  const preferences = { settings, platformKind: platform.kind, locale, templates: module, choices: module };
  store.set({ boot: null, editor: editor.state(), drawing, actions, preferences });
  showNotices(core, win);
  (win as unknown as { brisle: AppRecord }).brisle = record;

  wireShell(record, flows, store, commands, clipboard);
  env.onReady?.(record, flows);
  return record;
}
