// The edge of the canvas: DOM events become plain records for the core,
// unchanged in meaning. Pointer capture keeps a drag's moves coming while
// the pointer is outside the canvas; nothing here decides what an event does.

import type { CanvasEventRecord } from "../core/canvas_core.js";

type Sink = (record: CanvasEventRecord) => void;

interface GestureEvent extends UIEvent {
  scale: number;
  clientX: number;
  clientY: number;
}

function modifiers(event: MouseEvent | KeyboardEvent) {
  return { shift: event.shiftKey, alt: event.altKey, ctrl: event.ctrlKey, meta: event.metaKey };
}

// Keys whose browser default (scrolling, focus moves, menus) the canvas
// replaces with its own meaning.
const OWN_KEYS = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", " ", "Alt", "Escape"]);

export function wireCanvasInput(host: HTMLElement, target: HTMLElement, send: Sink): () => void {
  const at = (event: MouseEvent) => {
    const rect = host.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };
  const pointer = (kind: string) => (event: PointerEvent) => {
    if (kind === "pointerdown") {
      host.focus({ preventScroll: true });
      target.setPointerCapture(event.pointerId);
      event.preventDefault();
    }
    send({ kind, ...at(event), button: event.button, buttons: event.buttons, ...modifiers(event), time: event.timeStamp });
  };
  const key = (kind: string) => (event: KeyboardEvent) => {
    // The hidden text input forwards its own keys while text is edited.
    if ((event.target as HTMLElement | null)?.tagName === "TEXTAREA") return;
    if (OWN_KEYS.has(event.key) && !event.ctrlKey && !event.metaKey) event.preventDefault();
    send({
      kind,
      x: 0,
      y: 0,
      button: 0,
      buttons: 0,
      ...modifiers(event),
      key: event.key,
      code: event.code,
      repeat: event.repeat,
      time: event.timeStamp,
    });
  };
  const wheel = (event: WheelEvent) => {
    event.preventDefault();
    send({
      kind: "wheel",
      ...at(event),
      button: 0,
      buttons: event.buttons,
      ...modifiers(event),
      deltaX: event.deltaX,
      deltaY: event.deltaY,
      deltaMode: event.deltaMode,
      time: event.timeStamp,
    });
  };
  const gesture = (kind: string) => (event: Event) => {
    const g = event as GestureEvent;
    event.preventDefault();
    const rect = host.getBoundingClientRect();
    send({
      kind,
      x: g.clientX - rect.left,
      y: g.clientY - rect.top,
      button: 0,
      buttons: 0,
      shift: false,
      alt: false,
      ctrl: false,
      meta: false,
      scale: g.scale,
      time: event.timeStamp,
    });
  };
  const blur = () => send({ kind: "blur", x: 0, y: 0, button: 0, buttons: 0, shift: false, alt: false, ctrl: false, meta: false, time: 0 });

  const listeners: [EventTarget, string, EventListener, AddEventListenerOptions?][] = [
    [target, "pointerdown", pointer("pointerdown") as EventListener],
    [target, "pointermove", pointer("pointermove") as EventListener],
    [target, "pointerup", pointer("pointerup") as EventListener],
    [target, "pointercancel", pointer("pointercancel") as EventListener],
    [target, "lostpointercapture", pointer("pointercancel") as EventListener],
    [target, "wheel", wheel as EventListener, { passive: false }],
    [target, "gesturestart", gesture("pinchstart")],
    [target, "gesturechange", gesture("pinchchange")],
    [target, "contextmenu", (event) => event.preventDefault()],
    [host, "keydown", key("keydown") as EventListener],
    [host, "keyup", key("keyup") as EventListener],
    [host.ownerDocument.defaultView ?? host, "blur", blur],
  ];
  for (const [on, type, listener, options] of listeners) on.addEventListener(type, listener, options);
  return () => {
    for (const [on, type, listener] of listeners) on.removeEventListener(type, listener);
  };
}
