import assert from "node:assert/strict";
import { mock, test } from "node:test";
import { MenuSync } from "../../shell/src/platform/menu_description.js";
import type { MenuSpec } from "../../shell/src/platform/platform.js";

// The menu description itself is built by the core (app/tests/commands).
test("two changes 100 ms apart send the menu once, and an unchanged menu is not sent again", () => {
  mock.timers.enable({ apis: ["setTimeout"] });
  try {
    const sent: MenuSpec[][] = [];
    let label = "File";
    const sync = new MenuSync(() => [{ type: "submenu", label, items: [] }], (menus) => void sent.push(menus));
    sync.changed();
    mock.timers.tick(100);
    sync.changed();
    mock.timers.tick(149);
    assert.equal(sent.length, 0);
    mock.timers.tick(1);
    assert.equal(sent.length, 1);
    sync.changed();
    mock.timers.tick(150);
    assert.equal(sent.length, 1);
    label = "Datei";
    sync.changed();
    mock.timers.tick(150);
    assert.equal(sent.length, 2);
  } finally {
    mock.timers.reset();
  }
});
