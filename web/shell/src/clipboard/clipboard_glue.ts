// The document's clipboard events and the Cut, Copy and Paste commands:
// the shell reads and writes the three kinds of data (plain text, HTML and
// the private type) and hands them to the core, which decides what is
// copied and what a paste does. Pasted files are placed through the
// importers.

import type { ClipboardOffer, CommandsModule, CopiedClipboard } from "../core/commands_core.js";

export interface ClipboardGlueOptions {
  commands: CommandsModule;
  // Places a pasted file ({name, bytes, mimeType}).
  placeFile: (name: string, bytes: Uint8Array, mimeType: string) => void;
  // The page point at the middle of the visible canvas, when there is one.
  canvasCentre?: () => { x: number; y: number } | null;
}

const PRIVATE_MIME = "application/x-brisle-dtp+json";

// A text input, text area, select or content-editable element outside the
// canvas keeps its own clipboard behaviour.
export function isEditableOutsideCanvas(element: Element | null): boolean {
  if (!element) return false;
  const html = element as HTMLElement;
  const editable =
    html.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(html.tagName);
  return editable && html.closest("[data-brisle-canvas], .workspace") === null;
}

function write(data: DataTransfer, copied: CopiedClipboard) {
  data.setData("text/plain", copied.plainText);
  data.setData("text/html", copied.html);
  data.setData(copied.mime || PRIVATE_MIME, copied.privateJson);
}

export class ClipboardGlue {
  constructor(private readonly options: ClipboardGlueOptions) {}

  // Listens on the document for copy, cut and paste.
  attach(doc: Document): void {
    const ownedByField = (event: ClipboardEvent) =>
      event.defaultPrevented ||
      isEditableOutsideCanvas(event.target instanceof Element ? event.target : null) ||
      isEditableOutsideCanvas(doc.activeElement);
    for (const kind of ["copy", "cut"] as const) {
      doc.addEventListener(kind, (event) => {
        if (ownedByField(event) || !event.clipboardData) return;
        const copied = this.options.commands.clipboardCopy(kind === "cut");
        if (!copied) return;
        write(event.clipboardData, copied);
        event.preventDefault();
      });
    }
    // WebKit runs its Copy, Cut and Paste commands (the native menu's
    // standard items) only when a page takes the "before" event.
    for (const kind of ["beforecopy", "beforecut", "beforepaste"] as const) {
      doc.addEventListener(kind, (event) => {
        if (!ownedByField(event as ClipboardEvent)) event.preventDefault();
      });
    }
    doc.addEventListener("paste", (event) => {
      if (ownedByField(event) || !event.clipboardData) return;
      event.preventDefault();
      const data = event.clipboardData;
      const files = Array.from(data.files);
      if (files.length > 0) {
        void this.placeFiles(files);
        return;
      }
      const offer: ClipboardOffer = {};
      const canvasHost = doc.activeElement?.closest("[data-brisle-canvas]");
      const centre = canvasHost ? this.options.canvasCentre?.() : null;
      if (centre) offer.canvasCentre = centre;
      const privateJson = data.getData(PRIVATE_MIME);
      const plainText = data.getData("text/plain");
      const html = data.getData("text/html");
      if (privateJson) offer.privateJson = privateJson;
      offer.plainText = plainText;
      if (html) offer.html = html;
      this.options.commands.clipboardPaste(offer);
    });
  }

  private async placeFiles(files: File[]): Promise<void> {
    for (const file of files) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      this.options.placeFile(file.name || "pasted.png", bytes, file.type);
    }
  }

  // Edit ▸ Copy and Cut: the platform's own copy raises the clipboard
  // event above; where it refuses, the plain text goes to the clipboard
  // directly.
  copyCommand(doc: Document, cut: boolean, clipboard: Clipboard | undefined): void {
    if (doc.execCommand(cut ? "cut" : "copy")) return;
    const copied = this.options.commands.clipboardCopy(cut);
    if (copied && clipboard) void clipboard.writeText(copied.plainText).catch(() => {});
  }

  // Edit ▸ Paste: the system clipboard's text, else what was copied here.
  async pasteCommand(clipboard: Clipboard | undefined): Promise<void> {
    let text: string | undefined;
    try {
      text = clipboard ? await clipboard.readText() : undefined;
    } catch {
      text = undefined;
    }
    this.options.commands.clipboardPasteText(text);
  }
}
