// Pages on canvases: the core draws a page as a command buffer and the
// replayer puts it on a canvas; thumbnails are the same on an off-screen
// canvas, turned into a PNG data URL. One replayer serves the window, so a
// glyph outline crosses from the core once.

import type { EditorCore } from "../core/core_api.js";
import { CommandReplayer, type PageCommands } from "./command_replay.js";

export class PagePainter {
  readonly replayer = new CommandReplayer();

  constructor(private readonly core: EditorCore) {
    // A fresh replayer knows no glyph or picture numbers yet.
    core.resetPaintCaches();
  }

  // Paints the page at `zoom` CSS pixels per point, sharp on the screen's
  // device pixels. The canvas takes the page's size.
  paint(canvas: HTMLCanvasElement, pageIndex: number, zoom: number, pixelRatio: number): void {
    const buffer = this.core.pageCommands(pageIndex, zoom * pixelRatio, true);
    if (!buffer) return;
    this.draw(canvas, buffer);
    canvas.style.width = `${buffer.width / pixelRatio}px`;
    canvas.style.height = `${buffer.height / pixelRatio}px`;
  }

  // A PNG data URL of the page fitted into maxWidth × maxHeight pixels,
  // drawn again once the pictures it waited for have arrived.
  async thumbnail(doc: Document, pageIndex: number, maxWidth: number, maxHeight: number): Promise<string | null> {
    const buffer = this.core.thumbnailCommands(pageIndex, maxWidth, maxHeight);
    if (!buffer) return null;
    const canvas = doc.createElement("canvas");
    this.draw(canvas, buffer);
    if (this.replayer.isDecoding) {
      await this.replayer.whenIdle();
      this.draw(canvas, { ...buffer, pictures: [] });
    }
    return canvas.toDataURL("image/png");
  }

  private draw(canvas: HTMLCanvasElement, buffer: PageCommands): void {
    this.replayer.addPictures(buffer.pictures);
    if (canvas.width !== buffer.width) canvas.width = buffer.width;
    if (canvas.height !== buffer.height) canvas.height = buffer.height;
    const ctx = canvas.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    this.replayer.replay(ctx, buffer.commands);
  }
}

interface ThumbnailRefresh {
  dropped: string[];
  queue: { index: number; id: string }[];
}

// Page thumbnails for the pages panel, remade in the background when what
// they show changed: the core says which, this works the queue one page at
// a time and yields to the event loop between pages.
export class PageThumbnails {
  private readonly urls = new Map<string, string>();
  private readonly listeners = new Set<() => void>();
  private timer: number | null = null;
  private busy = false;
  private again = false;

  constructor(
    private readonly core: EditorCore,
    private readonly painter: PagePainter,
    private readonly win: Window,
  ) {
  }

  static readonly WIDTH = 264;
  static readonly HEIGHT = 396;
  static readonly DELAY_MS = 350;

  url(pageId: string): string | undefined {
    return this.urls.get(pageId);
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // The publication or the active page changed: refresh after a pause.
  changed(): void {
    if (this.timer !== null) this.win.clearTimeout(this.timer);
    this.timer = this.win.setTimeout(() => {
      this.timer = null;
      void this.work();
    }, PageThumbnails.DELAY_MS);
  }

  private async work(): Promise<void> {
    if (this.busy) {
      this.again = true;
      return;
    }
    this.busy = true;
    try {
      const refresh = JSON.parse(this.core.refreshThumbnails()) as ThumbnailRefresh | null;
      if (!refresh) return;
      for (const id of refresh.dropped) this.urls.delete(id);
      if (refresh.dropped.length > 0) this.notify();
      for (const { index, id } of refresh.queue) {
        try {
          const url = await this.painter.thumbnail(this.win.document, index, PageThumbnails.WIDTH, PageThumbnails.HEIGHT);
          if (url) {
            this.urls.set(id, url);
            this.core.thumbnailRendered(index);
            this.notify();
          }
        } catch (error) {
          console.warn("[brisle] thumbnail failed", error);
        }
        await new Promise((resolve) => this.win.setTimeout(resolve, 0));
      }
    } finally {
      this.busy = false;
      if (this.again) {
        this.again = false;
        void this.work();
      }
    }
  }

  private notify(): void {
    for (const listener of Array.from(this.listeners)) listener();
  }
}
