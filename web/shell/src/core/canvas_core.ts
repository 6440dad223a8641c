// The canvas bindings of the core (web/core/src/canvas_api.cpp): one
// CanvasView per canvas element. Events go in as plain records; what comes
// back is what to show.

import type { PageCommands } from "../render/command_replay.js";
import { textBindings, type TextBindings } from "./text_core.js";

// A DOM event as the controller reads it; positions are CSS pixels from the
// canvas host's top-left corner.
export interface CanvasEventRecord {
  kind: string;
  x: number;
  y: number;
  button: number;
  buttons: number;
  shift: boolean;
  alt: boolean;
  ctrl: boolean;
  meta: boolean;
  deltaX?: number;
  deltaY?: number;
  deltaMode?: number;
  scale?: number;
  key?: string;
  code?: string;
  repeat?: boolean;
  text?: string;
  time: number;
}

export interface CanvasStatus {
  cursor?: string;
  pageDirty?: boolean;
  // A drag holds the pointer near an edge: send "frame" events until false.
  autoscroll?: boolean;
}

export interface OverlayCommands {
  commands: Float64Array;
  strings: string[];
}

export interface CanvasPageLayer extends PageCommands {
  paints: number;
}

export interface CanvasViewport {
  zoom: number;
  scrollX: number;
  scrollY: number;
  width: number;
  height: number;
  inset: number;
  originX: number;
  originY: number;
  pageLayerPaints: number;
}

export interface CanvasViewCore {
  ready(): boolean;
  measure(width: number, height: number, devicePixelRatio: number): void;
  event(record: CanvasEventRecord): CanvasStatus;
  sync(): CanvasStatus;
  pageLayer(): CanvasPageLayer | null;
  overlay(): OverlayCommands;
  viewport(): string;
  delete(): void;
}

interface CanvasModule {
  CanvasView?: new () => CanvasViewCore;
  canvasFit?: (mode: string) => void;
  canvasZoomTo?: (zoom: number) => void;
  canvasPagePoint?: (x: number, y: number) => { x: number; y: number } | null;
}

// What the shell needs of the canvas bindings: a view per canvas element,
// and the view commands that reach the editor's canvas.
export interface CanvasBindings {
  create(): CanvasViewCore;
  // The hidden text input's bindings, when the module has them.
  text: TextBindings | null;
  fit(mode: "page" | "width"): void;
  zoomTo(zoom: number): void;
  // The active page's point under a position of the canvas host (CSS
  // pixels), or null outside the page.
  pagePoint(x: number, y: number): { x: number; y: number } | null;
}

// Null when the module was built without the canvas.
export function canvasBindings(module: unknown): CanvasBindings | null {
  const m = module as CanvasModule;
  const View = m.CanvasView;
  const fit = m.canvasFit;
  const zoomTo = m.canvasZoomTo;
  const pagePoint = m.canvasPagePoint;
  if (!View || !fit || !zoomTo || !pagePoint) return null;
  return {
    create: () => new View(),
    text: textBindings(module),
    fit: (mode) => fit(mode),
    zoomTo: (zoom) => zoomTo(zoom),
    pagePoint: (x, y) => pagePoint(x, y),
  };
}
