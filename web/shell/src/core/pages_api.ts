// Typed wrappers over the page bindings of the core module
// (web/core/src/pages_api.cpp): pages, masters, sections, page setup and
// booklets. Records cross as JSON text; nothing here computes anything the
// core knows.

export interface SideFlipQuestion {
  title: string;
  text: string;
  detail: string;
  accept: string;
  extra: string | null;
  cancel: string;
}

// "" asks: an operation that would switch pages between left and right
// answers with the question instead of changing anything.
export type ConfirmAnswer = "" | "accept" | "extra" | "cancel";

export interface PageChange {
  changed: boolean;
  question?: SideFlipQuestion | null;
  error?: string;
}

export interface PageListEntry {
  index: number;
  id: string;
  folio: string;
  folioSuppressed: boolean;
  masterId: string | null;
  masterLabel: string | null;
  side: "left" | "right" | null;
  sectionId: string | null;
  sectionName: string | null;
}

export interface PageList {
  pages: PageListEntry[];
  spreads: number[][];
  masters: { id: string; name: string; label: string; twoPage: boolean }[];
  facing: boolean;
  binding: "none" | "saddle" | "side";
  direction: "LTR" | "RTL";
  pageCount: number;
  needsMultipleOf4: boolean;
  pagesPerInsert: number;
}

export type MasterLeftMode = "single" | "empty" | "copy-right" | "mirror-right";

// The module's free functions, as embind exposes them.
export interface PagesModule {
  pageList(): string;
  pagesSetKeepMultipleOf4(keep: boolean): void;
  pagesInsert(at: number, count: number, answer: string): string;
  pagesInsertAfterActive(count: number, answer: string): string;
  pagesDelete(indexesJson: string, answer: string): string;
  pagesDeleteActive(answer: string): string;
  pagesDuplicate(at: number, answer: string): string;
  pagesMove(from: number, to: number): string;
  pagesApplyMaster(indexesJson: string, masterIdJson: string): string;
  pagesToggleSuppressFolio(at: number): string;
  mastersNew(name: string): string;
  mastersDelete(id: string): string;
  mastersRename(id: string, name: string): string;
  mastersSetLeft(id: string, mode: string): string;
  mastersEdit(id: string): boolean;
  mastersLeave(): void;
  pageSetOrientation(orientation: string): string;
  pageSetupApply(choiceJson: string): string;
  pageBindingNotes(binding: string): string;
  sectionDraft(pageIndex: number): string;
  sectionCheck(sectionJson: string): string;
  sectionSave(sectionJson: string): string;
  sectionRemove(id: string): string;
  bookletSheets(): string;
  bookletPlan(sheetPaperId: string, binding: string, pages: number): string;
  bookletCreate(settingsJson: string, locale: string): string;
  bookletConversion(optionsJson: string): string;
  bookletConvert(optionsJson: string): string;
}

export interface PagesApi {
  list(): PageList;
  setKeepMultipleOf4(keep: boolean): void;
  // count 0: the pages per insert.
  insert(at: number, count?: number, answer?: ConfirmAnswer): PageChange;
  insertAfterActive(count?: number, answer?: ConfirmAnswer): PageChange;
  remove(indexes: number[], answer?: ConfirmAnswer): PageChange;
  removeActive(answer?: ConfirmAnswer): PageChange;
  duplicate(at: number, answer?: ConfirmAnswer): PageChange;
  move(from: number, to: number): PageChange;
  applyMaster(indexes: number[], masterId: string | null): PageChange;
  toggleSuppressFolio(at: number): PageChange;
  newMaster(name?: string): PageChange;
  deleteMaster(id: string): PageChange;
  renameMaster(id: string, name: string): PageChange;
  setMasterLeft(id: string, mode: MasterLeftMode): PageChange;
  editMaster(id: string): boolean;
  leaveMaster(): void;
  setOrientation(orientation: "portrait" | "landscape"): PageChange;
  applyPageSetup(choice: Record<string, unknown>): PageChange;
  bindingNotes(binding: string): string[];
  sectionDraft(pageIndex: number): { section: Record<string, unknown>; preview: string; isNew: boolean };
  sectionCheck(section: Record<string, unknown>): { message: string | null; preview: string };
  saveSection(section: Record<string, unknown>): { changed: boolean; message: string | null };
  removeSection(id: string): PageChange;
  bookletSheets(): { id: string; name: string; group: string }[];
  bookletPlan(sheetPaperId: string, binding: string, pages: number): Record<string, unknown> | null;
  createBooklet(settings: Record<string, unknown>, locale: string): PageChange;
  bookletConversion(options: Record<string, unknown>): Record<string, unknown>;
  convertToBooklet(options: Record<string, unknown>): PageChange & { pagesAdded?: number };
}

export function pagesApi(module: PagesModule): PagesApi {
  const json = JSON.stringify;
  return {
    list: () => JSON.parse(module.pageList()),
    setKeepMultipleOf4: (keep) => module.pagesSetKeepMultipleOf4(keep),
    insert: (at, count = 0, answer = "") => JSON.parse(module.pagesInsert(at, count, answer)),
    insertAfterActive: (count = 0, answer = "") => JSON.parse(module.pagesInsertAfterActive(count, answer)),
    remove: (indexes, answer = "") => JSON.parse(module.pagesDelete(json(indexes), answer)),
    removeActive: (answer = "") => JSON.parse(module.pagesDeleteActive(answer)),
    duplicate: (at, answer = "") => JSON.parse(module.pagesDuplicate(at, answer)),
    move: (from, to) => JSON.parse(module.pagesMove(from, to)),
    applyMaster: (indexes, masterId) => JSON.parse(module.pagesApplyMaster(json(indexes), json(masterId))),
    toggleSuppressFolio: (at) => JSON.parse(module.pagesToggleSuppressFolio(at)),
    newMaster: (name = "") => JSON.parse(module.mastersNew(name)),
    deleteMaster: (id) => JSON.parse(module.mastersDelete(id)),
    renameMaster: (id, name) => JSON.parse(module.mastersRename(id, name)),
    setMasterLeft: (id, mode) => JSON.parse(module.mastersSetLeft(id, mode)),
    editMaster: (id) => module.mastersEdit(id),
    leaveMaster: () => module.mastersLeave(),
    setOrientation: (orientation) => JSON.parse(module.pageSetOrientation(orientation)),
    applyPageSetup: (choice) => JSON.parse(module.pageSetupApply(json(choice))),
    bindingNotes: (binding) => JSON.parse(module.pageBindingNotes(binding)),
    sectionDraft: (pageIndex) => JSON.parse(module.sectionDraft(pageIndex)),
    sectionCheck: (section) => JSON.parse(module.sectionCheck(json(section))),
    saveSection: (section) => JSON.parse(module.sectionSave(json(section))),
    removeSection: (id) => JSON.parse(module.sectionRemove(id)),
    bookletSheets: () => JSON.parse(module.bookletSheets()),
    bookletPlan: (sheet, binding, pages) => JSON.parse(module.bookletPlan(sheet, binding, pages)),
    createBooklet: (settings, locale) => JSON.parse(module.bookletCreate(json(settings), locale)),
    bookletConversion: (options) => JSON.parse(module.bookletConversion(json(options))),
    convertToBooklet: (options) => JSON.parse(module.bookletConvert(json(options))),
  };
}
