// The text-input bindings of the core (web/core/src/text_api.cpp). Events of
// the hidden text input go in as plain records; the core says whether it
// handled them and where the input should sit.

// A keyboard, input or composition event as the DOM delivered it.
export interface TextEventRecord {
  type: string;
  key?: string;
  code?: string;
  shiftKey?: boolean;
  altKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  repeat?: boolean;
  data?: string;
  inputType?: string;
  timeStamp: number;
}

export interface InputPlacement {
  left: number;
  top: number;
  height: number;
  fontSize: number;
}

export interface TextBindings {
  event(record: TextEventRecord): boolean;
  isEditing(): boolean;
  endOfTurn(): void;
  setPlatform(apple: boolean): void;
  // True when the caret's blink turned it on or off.
  tick(nowMs: number): boolean;
  inputPlacement(): InputPlacement | null;
}

interface TextModule {
  textEvent?: (recordJson: string) => boolean;
  textIsEditing?: () => boolean;
  textEndOfTurn?: () => void;
  textSetPlatform?: (apple: boolean) => void;
  textTick?: (nowMs: number) => boolean;
  textInputPlacement?: () => string;
}

// Null when the core module was built without text input.
export function textBindings(module: unknown): TextBindings | null {
  const m = module as TextModule;
  const { textEvent, textIsEditing, textEndOfTurn, textSetPlatform, textTick, textInputPlacement } = m;
  if (!textEvent || !textIsEditing || !textEndOfTurn || !textSetPlatform || !textTick || !textInputPlacement)
    return null;
  return {
    event: (record) => textEvent(JSON.stringify(record)),
    isEditing: () => textIsEditing(),
    endOfTurn: () => textEndOfTurn(),
    setPlatform: (apple) => textSetPlatform(apple),
    tick: (nowMs) => textTick(nowMs),
    inputPlacement: () => JSON.parse(textInputPlacement()) as InputPlacement | null,
  };
}
