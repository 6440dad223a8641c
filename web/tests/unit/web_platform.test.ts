import assert from "node:assert/strict";
import { test } from "node:test";
import { addRecent, readRecent, RECENT_KEY, webWindowTitle, type KeyValueStore } from "../../shell/src/platform/web_platform.js";

function memoryStore(): KeyValueStore & { data: Map<string, string> } {
  const data = new Map<string, string>();
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, value),
    removeItem: (key) => void data.delete(key),
  };
}

test("recent files are newest first, without duplicates, at most twelve", () => {
  const store = memoryStore();
  for (let i = 1; i <= 13; i++) addRecent(store, `file${i}.bdtp`);
  addRecent(store, "file5.bdtp");
  const list = readRecent(store);
  assert.equal(list.length, 12);
  assert.equal(list[0], "file5.bdtp");
  assert.equal(list.filter((item) => item === "file5.bdtp").length, 1);
  assert.equal(list.includes("file1.bdtp"), false);
  assert.equal(list.at(-1), "file2.bdtp");
  assert.deepEqual(JSON.parse(store.data.get(RECENT_KEY)!), list);
});

test("damaged recent-file storage reads as an empty list", () => {
  const store = memoryStore();
  store.setItem(RECENT_KEY, "{not json");
  assert.deepEqual(readRecent(store), []);
  store.setItem(RECENT_KEY, JSON.stringify(["a.bdtp", 3, null]));
  assert.deepEqual(readRecent(store), ["a.bdtp"]);
});

test("the browser title marks unsaved changes with a bullet", () => {
  assert.equal(webWindowTitle("Flyer", true), "• Flyer — Brisle DTP");
  assert.equal(webWindowTitle("Flyer", false), "Flyer — Brisle DTP");
});
