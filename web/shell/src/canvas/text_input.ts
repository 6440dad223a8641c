// The hidden text input of the canvas: while text is edited it sits at the
// caret (so an input method opens its candidates there) and receives every
// keyboard, input and composition event, which it forwards unchanged to
// the core. It decides nothing itself: the core says whether a key was
// handled (then its default action stops) and where the input goes.

import type { TextBindings, TextEventRecord } from "../core/text_core.js";

const BLINK_POLL_MS = 100;

function keyRecord(event: KeyboardEvent): TextEventRecord {
  return {
    type: "keydown",
    key: event.key,
    code: event.code,
    shiftKey: event.shiftKey,
    altKey: event.altKey,
    ctrlKey: event.ctrlKey,
    metaKey: event.metaKey,
    repeat: event.repeat,
    timeStamp: event.timeStamp,
  };
}

export class TextInput {
  readonly element: HTMLTextAreaElement;
  private editing = false;
  private blinkTimer: ReturnType<typeof setInterval> | null = null;

  constructor(
    private readonly host: HTMLElement,
    private readonly text: TextBindings,
    // Repaints the overlay (the caret turned on or off).
    private readonly repaint: () => void,
  ) {
    const doc = host.ownerDocument;
    const input = doc.createElement("textarea");
    input.setAttribute("aria-label", "Text editing");
    input.setAttribute("autocapitalize", "off");
    input.setAttribute("autocomplete", "off");
    input.setAttribute("autocorrect", "off");
    input.setAttribute("spellcheck", "false");
    input.setAttribute("wrap", "off");
    input.className = "text-input";
    Object.assign(input.style, {
      position: "absolute",
      left: "0px",
      top: "0px",
      width: "2px",
      height: "16px",
      padding: "0",
      margin: "0",
      border: "0",
      outline: "none",
      resize: "none",
      color: "transparent",
      caretColor: "transparent",
      background: "transparent",
      opacity: "0",
      whiteSpace: "pre",
      overflow: "hidden",
      pointerEvents: "none",
    });
    host.appendChild(input);
    this.element = input;
    const platform = doc.defaultView?.navigator.platform ?? "";
    text.setPlatform(/Mac|iPhone|iPad/.test(platform));

    input.addEventListener("keydown", (event) => {
      if (event.isComposing || event.keyCode === 229) return;
      if (this.text.event(keyRecord(event))) {
        event.preventDefault();
        event.stopPropagation();
      }
      this.afterEvent();
    });
    input.addEventListener("input", (event) => {
      const input = event as InputEvent;
      if (input.isComposing) return;
      const value = this.element.value;
      this.element.value = "";
      this.text.event({ type: "input", data: value, inputType: input.inputType, timeStamp: event.timeStamp });
      this.afterEvent();
    });
    for (const type of ["compositionstart", "compositionupdate", "compositionend"]) {
      input.addEventListener(type, (event) => {
        const composition = event as CompositionEvent;
        this.text.event({ type, data: composition.data ?? "", timeStamp: event.timeStamp });
        if (type === "compositionend") {
          this.element.value = "";
          // What the input method committed is remembered for one turn.
          setTimeout(() => this.text.endOfTurn(), 0);
        }
        this.afterEvent();
      });
    }
    // Shortcuts of the catalogue (Ctrl+B, Ctrl+Z) go on to the window.
  }

  // After every change the shell renders: focus follows text editing and
  // the input moves to the caret.
  sync(): void {
    const editing = this.text.isEditing();
    if (editing !== this.editing) {
      this.editing = editing;
      if (editing) this.startBlink();
      else this.stopBlink();
    }
    const doc = this.host.ownerDocument;
    if (editing) {
      if (doc.activeElement !== this.element) this.element.focus({ preventScroll: true });
      this.place();
    } else if (doc.activeElement === this.element) {
      this.host.focus({ preventScroll: true });
    }
  }

  dispose(): void {
    this.stopBlink();
    this.element.remove();
  }

  private afterEvent(): void {
    this.repaint();
    this.place();
  }

  private place(): void {
    const placement = this.text.inputPlacement();
    if (!placement) return;
    Object.assign(this.element.style, {
      left: `${placement.left}px`,
      top: `${placement.top}px`,
      height: `${placement.height}px`,
      fontSize: `${placement.fontSize}px`,
      lineHeight: `${placement.height}px`,
    });
  }

  private startBlink(): void {
    this.stopBlink();
    const win = this.host.ownerDocument.defaultView;
    if (!win) return;
    this.blinkTimer = setInterval(() => {
      if (this.text.tick(win.performance.now())) this.repaint();
    }, BLINK_POLL_MS);
  }

  private stopBlink(): void {
    if (this.blinkTimer !== null) clearInterval(this.blinkTimer);
    this.blinkTimer = null;
  }
}
