import assert from "node:assert/strict";
import { test } from "node:test";
import { createHostPlatform, hostWindowTitle, printPath, type HostBridge } from "../../shell/src/platform/host_platform.js";

interface Call {
  command: string;
  args: unknown;
  headers?: Record<string, string>;
}

function fakeHost(answers: Record<string, unknown>) {
  const calls: Call[] = [];
  const listeners = new Map<string, (message: { event: string; payload: unknown }) => void>();
  let closeHandler: ((event: { preventDefault(): void }) => unknown) | null = null;
  let destroyed = 0;
  const titles: string[] = [];
  const host: HostBridge = {
    async invoke(command, args, options) {
      calls.push({ command, args, headers: options?.headers });
      const answer = answers[command];
      if (answer instanceof Error) throw answer.message;
      return answer;
    },
    listen(event, handler) {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    },
    window: {
      async setTitle(title) {
        titles.push(title);
      },
      async destroy() {
        destroyed++;
      },
      onCloseRequested(handler) {
        closeHandler = handler;
        return () => (closeHandler = null);
      },
    },
  };
  return {
    host,
    calls,
    titles,
    listeners,
    destroyed: () => destroyed,
    requestClose: async () => {
      let prevented = false;
      await closeHandler?.({ preventDefault: () => (prevented = true) });
      return prevented;
    },
  };
}

test("window titles follow the platform's conventions", () => {
  assert.equal(hostWindowTitle("Flyer", true, false), "● Flyer — Brisle DTP");
  assert.equal(hostWindowTitle("Flyer", false, false), "Flyer — Brisle DTP");
  assert.equal(hostWindowTitle("Flyer", true, true), "Flyer — Edited");
  assert.equal(hostWindowTitle("Flyer", false, true), "Flyer");
});

test("printing writes the PDF into the scratch directory under a safe name and opens it", async () => {
  assert.equal(printPath("C:\\Temp", "a:b"), "C:\\Temp\\a_b.pdf");
  const fake = fakeHost({ temp_dir: "/tmp/brisle-print" });
  const platform = createHostPlatform(fake.host, "Linux x86_64");
  await platform.printPdf(new Uint8Array([37, 80]), "A/B: flyer");
  assert.deepEqual(
    fake.calls.map((call) => call.command),
    ["temp_dir", "write_file", "open_path"],
  );
  assert.equal(fake.calls[1]!.headers!["x-path"], encodeURIComponent("/tmp/brisle-print/A_B_ flyer.pdf"));
  assert.deepEqual(fake.calls[2]!.args, { path: "/tmp/brisle-print/A_B_ flyer.pdf" });
});

test("saving writes to the target without asking, else to the chosen path", async () => {
  const fake = fakeHost({ pick_save_file: "/home/u/New.bdtp", write_file: null });
  const platform = createHostPlatform(fake.host, "Linux");
  const bytes = new Uint8Array([1, 2, 3]);
  const filters = [{ name: "Brisle DTP Publication", extensions: ["bdtp"] }];
  const options = { suggestedName: "New.bdtp", filters, mimeType: "application/vnd.brisle.dtp" };

  const kept = await platform.saveFile(bytes, { ...options, target: { name: "a.bdtp", path: "/d/a b.bdtp" } });
  assert.deepEqual(kept, { name: "a b.bdtp", path: "/d/a b.bdtp" });
  assert.equal(fake.calls[0]!.command, "write_file");
  assert.equal(fake.calls[0]!.headers!["x-path"], "%2Fd%2Fa%20b.bdtp");

  const chosen = await platform.saveFile(bytes, { ...options, target: null });
  assert.deepEqual(chosen, { name: "New.bdtp", path: "/home/u/New.bdtp" });
  assert.deepEqual(fake.calls[1], {
    command: "pick_save_file",
    args: { suggestedName: "New.bdtp", filters },
    headers: undefined,
  });
});

test("a cancelled save dialog resolves null and writes nothing", async () => {
  const fake = fakeHost({ pick_save_file: null });
  const platform = createHostPlatform(fake.host, "Linux");
  const result = await platform.saveFile(new Uint8Array(1), {
    suggestedName: "x.bdtp",
    filters: [],
    target: null,
    mimeType: "application/vnd.brisle.dtp",
  });
  assert.equal(result, null);
  assert.deepEqual(fake.calls.map((call) => call.command), ["pick_save_file"]);
});

test("opening reads the first picked file and names it by its last path component", async () => {
  const fake = fakeHost({ pick_open_files: ["C:\\docs\\Card.bdtp"], read_file: new Uint8Array([9]) });
  const platform = createHostPlatform(fake.host, "Win32");
  const file = await platform.openFile({ filters: [] });
  assert.deepEqual(fake.calls[0]!.args, { title: null, filters: [], multiple: false });
  assert.equal(file?.name, "Card.bdtp");
  assert.equal(file?.path, "C:\\docs\\Card.bdtp");
});

test("host errors reject with the host's message, except for the menu and the title", async () => {
  const fake = fakeHost({ read_file: new Error("Reading “/x” was not granted"), set_app_menu: new Error("bad") });
  const platform = createHostPlatform(fake.host, "Linux");
  await assert.rejects(platform.readFile("/x"), (error) => error === "Reading “/x” was not granted");
  await platform.setAppMenu([]);
});

test("a close request destroys the window only when the handler agrees", async () => {
  const fake = fakeHost({});
  const platform = createHostPlatform(fake.host, "Linux");
  let answer = false;
  platform.onCloseRequested(async () => answer);
  assert.equal(await fake.requestClose(), true);
  assert.equal(fake.destroyed(), 0);
  answer = true;
  await fake.requestClose();
  assert.equal(fake.destroyed(), 1);
});

test("menu events reach the handler with the item id", () => {
  const fake = fakeHost({});
  const platform = createHostPlatform(fake.host, "MacIntel");
  assert.equal(platform.isMac, true);
  const seen: string[] = [];
  const stop = platform.onMenu((id) => seen.push(id));
  fake.listeners.get("menu")!({ event: "menu", payload: "file.save" });
  stop();
  assert.equal(fake.listeners.has("menu"), false);
  assert.deepEqual(seen, ["file.save"]);
});

test("a failed write rejects with the host's message", async () => {
  const message = "Could not save “/d/a.bdtp”: No space left on device (os error 28)";
  const fake = fakeHost({ write_file: new Error(message) });
  const platform = createHostPlatform(fake.host, "Linux");
  const target = { name: "a.bdtp", path: "/d/a.bdtp" };
  await assert.rejects(
    platform.saveFile(new Uint8Array([1]), { suggestedName: "a.bdtp", filters: [], target, mimeType: "" }),
    (error) => error === message,
  );
});

test("opening several files reads each picked path in the dialog's order", async () => {
  const fake = fakeHost({ pick_open_files: ["/d/a.bdtp", "/d/b.docx"], read_file: new Uint8Array([7]) });
  const platform = createHostPlatform(fake.host, "Linux");
  const files = await platform.openFiles({ title: "Place", filters: [] });
  assert.deepEqual(fake.calls[0]!.args, { title: "Place", filters: [], multiple: true });
  assert.deepEqual(
    fake.calls.slice(1).map((call) => call.args),
    [{ path: "/d/a.bdtp" }, { path: "/d/b.docx" }],
  );
  assert.deepEqual(files.map((file) => file.name), ["a.bdtp", "b.docx"]);
});
