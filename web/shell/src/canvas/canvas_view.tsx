// The page as a workspace: a host element with two stacked canvases, the
// page layer below and the overlay above, driven by the core's canvas
// controller. Events go to the core as they come; the overlay is painted
// at once after each one, the page layer on the next animation frame and
// only when the core says it changed.

import { useEffect, useRef } from "preact/hooks";

import type { EditorState } from "../core/core_api.js";
import type { CanvasBindings, CanvasStatus, CanvasViewCore, CanvasViewport } from "../core/canvas_core.js";
import { CommandReplayer } from "../render/command_replay.js";
import { wireCanvasInput } from "./canvas_input.js";
import { replayOverlay } from "./overlay_replay.js";
import { TextInput } from "./text_input.js";

class CanvasPainter {
  private readonly replayer = new CommandReplayer();
  private frame: number | null = null;
  private readonly win: Window;

  constructor(
    private readonly view: CanvasViewCore,
    private readonly host: HTMLElement,
    private readonly page: HTMLCanvasElement,
    private readonly overlay: HTMLCanvasElement,
  ) {
    this.win = host.ownerDocument.defaultView ?? window;
    this.replayer.onPicture(() => this.schedule(true));
  }

  measure(): void {
    const ratio = this.win.devicePixelRatio || 1;
    this.view.measure(this.host.clientWidth, this.host.clientHeight, ratio);
    this.schedule(true);
  }

  // After an event: the overlay now, the page layer with the next frame.
  show(status: CanvasStatus): void {
    if (status.cursor !== undefined && this.overlay.style.cursor !== status.cursor) this.overlay.style.cursor = status.cursor;
    this.paintOverlay();
    if (status.pageDirty) this.schedule(false);
    if (status.autoscroll) this.autoscroll();
  }

  // While the core says a drag autoscrolls, one "frame" event per animation
  // frame; the core scrolls and applies the drag again.
  private autoscroll(): void {
    if (this.autoscrollFrame !== null) return;
    this.autoscrollFrame = this.win.requestAnimationFrame((time) => {
      this.autoscrollFrame = null;
      const frame = { kind: "frame", x: 0, y: 0, button: 0, buttons: 1, shift: false, alt: false, ctrl: false, meta: false, time };
      this.show(this.view.event(frame));
    });
  }

  private autoscrollFrame: number | null = null;

  schedule(force: boolean): void {
    this.forced = this.forced || force;
    if (this.frame !== null) return;
    this.frame = this.win.requestAnimationFrame(() => {
      this.frame = null;
      const status = this.view.sync();
      if (status.pageDirty || this.forced) this.paintPage();
      this.forced = false;
      this.paintOverlay();
    });
  }

  destroy(): void {
    if (this.frame !== null) this.win.cancelAnimationFrame(this.frame);
    this.frame = null;
    if (this.autoscrollFrame !== null) this.win.cancelAnimationFrame(this.autoscrollFrame);
    this.autoscrollFrame = null;
  }

  private forced = false;

  private paintPage(): void {
    const layer = this.view.pageLayer();
    if (!layer) return;
    this.replayer.addPictures(layer.pictures);
    this.size(this.page, layer.width, layer.height);
    const ctx = this.page.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, layer.width, layer.height);
    this.replayer.replay(ctx, layer.commands);
    this.host.dataset.pagePaints = String(layer.paints);
  }

  private paintOverlay(): void {
    const ratio = this.win.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(this.host.clientWidth * ratio));
    const height = Math.max(1, Math.round(this.host.clientHeight * ratio));
    this.size(this.overlay, width, height);
    const ctx = this.overlay.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, width, height);
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    const { commands, strings } = this.view.overlay();
    replayOverlay(ctx, commands, strings);
    this.host.dataset.viewport = this.view.viewport();
  }

  private size(canvas: HTMLCanvasElement, width: number, height: number): void {
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    canvas.style.width = `${width / (this.win.devicePixelRatio || 1)}px`;
    canvas.style.height = `${height / (this.win.devicePixelRatio || 1)}px`;
  }
}

export function viewportOf(host: HTMLElement): CanvasViewport | null {
  const text = host.dataset.viewport;
  return text ? (JSON.parse(text) as CanvasViewport) : null;
}

export function CanvasView({ state, bindings }: { state: EditorState; bindings: CanvasBindings }) {
  const host = useRef<HTMLDivElement>(null);
  const page = useRef<HTMLCanvasElement>(null);
  const overlay = useRef<HTMLCanvasElement>(null);
  const painter = useRef<CanvasPainter | null>(null);
  const textInput = useRef<TextInput | null>(null);

  useEffect(() => {
    const element = host.current;
    if (!element || !page.current || !overlay.current) return;
    const view = bindings.create();
    const current = new CanvasPainter(view, element, page.current, overlay.current);
    painter.current = current;
    const text = bindings.text ? new TextInput(element, bindings.text, () => current.show({})) : null;
    textInput.current = text;
    const unwire = wireCanvasInput(element, overlay.current, (record) => {
      current.show(view.event(record));
      text?.sync();
    });
    const observer = new ResizeObserver(() => current.measure());
    observer.observe(element);
    const resolution = element.ownerDocument.defaultView?.matchMedia(`(resolution: ${globalThis.devicePixelRatio || 1}dppx)`);
    const remeasure = () => current.measure();
    resolution?.addEventListener("change", remeasure);
    current.measure();
    return () => {
      resolution?.removeEventListener("change", remeasure);
      observer.disconnect();
      unwire();
      text?.dispose();
      textInput.current = null;
      current.destroy();
      delete element.dataset.pagePaints;
      delete element.dataset.viewport;
      painter.current = null;
      view.delete();
    };
  }, [bindings, state.docId]);

  // Any change the shell hears of (a new version, another page, a command)
  // is shown with the next frame.
  useEffect(() => {
    painter.current?.schedule(false);
    textInput.current?.sync();
  }, [state.version]);

  return (
    <div class="brisle-canvas" ref={host} tabIndex={0} data-brisle-canvas="" data-testid="canvas">
      <canvas class="canvas-page-layer" ref={page} data-testid="page-layer" />
      <canvas class="canvas-overlay-layer" ref={overlay} data-testid="overlay-layer" />
    </div>
  );
}
