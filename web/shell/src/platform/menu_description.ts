// Sends the editor's menu description to the host: 150 ms after the last
// change, and only when it differs from what was sent before. The
// description itself is built by the core (commands_api.cpp nativeMenu).

import type { MenuSpec } from "./platform.js";

export class MenuSync {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private lastSent = "";

  constructor(
    private readonly build: () => MenuSpec[],
    private readonly send: (menus: MenuSpec[]) => Promise<void> | void,
    private readonly delayMs = 150,
  ) {}

  changed(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      const menus = this.build();
      const text = JSON.stringify(menus);
      if (text === this.lastSent) return;
      this.lastSent = text;
      void this.send(menus);
    }, this.delayMs);
  }

  dispose(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
