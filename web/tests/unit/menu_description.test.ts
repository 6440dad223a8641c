import assert from "node:assert/strict";
import { mock, test } from "node:test";
import { acceleratorFor, menuModel, MenuSync, recentSubmenu, toMenuSpec } from "../../shell/src/platform/menu_description.js";
import type { MenuSpec } from "../../shell/src/platform/platform.js";

test("shortcuts become accelerators", () => {
  const cases: [string | undefined, string | null][] = [
    ["mod+shift+z", "CmdOrCtrl+Shift+Z"],
    ["mod+=", "CmdOrCtrl+="],
    ["Mod+-", "CmdOrCtrl+-"],
    ["mod++", "CmdOrCtrl+Plus"],
    ["ctrl+alt+space", "Ctrl+Alt+Space"],
    ["mod+enter", "CmdOrCtrl+Enter"],
    ["mod+[", "CmdOrCtrl+["],
    ["Shift+F3", "Shift+F3"],
    ["k", null],
    ["F5", "F5"],
    ["mod+PageDown", "CmdOrCtrl+PageDown"],
    [undefined, null],
  ];
  for (const [shortcut, accelerator] of cases) assert.equal(acceleratorFor(shortcut), accelerator, String(shortcut));
});

test("the menu model converts to MenuSpec with predefined clipboard items and toggles", () => {
  const command = (id: string, label: string, checked: boolean | null = null, shortcut: string[] = []) => ({
    kind: "command" as const,
    command: { id, label, shortcut, enabled: true, checked },
  });
  const menuSpec = toMenuSpec([
    {
      label: "Edit",
      items: [
        command("edit.undo", "Undo", null, ["mod+z"]),
        { kind: "separator" },
        command("edit.cut", "Cut"),
        command("edit.copy", "Copy"),
        command("edit.paste", "Paste"),
        command("view.guides", "Guides", true),
      ],
    },
  ]);
  assert.deepEqual(menuSpec, [
    {
      type: "submenu",
      label: "Edit",
      items: [
        { type: "item", id: "edit.undo", label: "Undo", accelerator: "CmdOrCtrl+Z", enabled: true },
        { type: "separator" },
        { type: "predefined", which: "cut" },
        { type: "predefined", which: "copy" },
        { type: "predefined", which: "paste" },
        { type: "check", id: "view.guides", label: "Guides", accelerator: null, enabled: true, checked: true },
      ],
    },
  ]);
});

test("Open Recent lists the paths, or one disabled item without any", () => {
  const name = (path: string) => path.split("/").pop()!;
  const empty = toMenuSpec([{ label: "File", items: [recentSubmenu([], name)] }]);
  assert.deepEqual(empty[0], {
    type: "submenu",
    label: "File",
    items: [
      {
        type: "submenu",
        label: "Open Recent",
        items: [{ type: "item", id: "file.noRecent", label: "No recent files", accelerator: null, enabled: false }],
      },
    ],
  });
  const full = toMenuSpec([{ label: "File", items: [recentSubmenu(["/a/One.bdtp"], name)] }]);
  const items = (full[0] as { items: { items: MenuSpec[] }[] }).items[0]!.items;
  assert.deepEqual(items.map((item) => ("id" in item ? item.id : item.type)), [
    "file.openRecent:/a/One.bdtp",
    "separator",
    "file.clearRecent",
  ]);
});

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

test("the menu bar keeps its order whatever order commands were registered in", () => {
  const command = (id: string, category: string) => ({
    id,
    label: id,
    shortcut: [],
    enabled: true,
    checked: null,
    category,
  });
  const commands = [
    command("edit.undo", "edit"),
    command("help.about", "help"),
    command("acme.run", "acme/tools"),
    command("file.open", "file"),
    command("insert.file", "insert"),
    command("view.zoomIn", "view/zoom"),
  ];
  const menus = menuModel(commands, [], (p) => p);
  assert.deepEqual(
    menus.map((m) => m.label),
    ["File", "Edit", "View", "Insert", "Acme", "Help"],
  );
  assert.equal(menus[0]?.items[1]?.kind, "submenu"); // Open Recent after Open
});
