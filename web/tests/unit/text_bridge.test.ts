import assert from "node:assert/strict";
import { test } from "node:test";
import { textBridge } from "../../shell/src/core/text_bridge.js";

test("word segments tile the text in UTF-16 offsets and break Thai by dictionary", () => {
  const flat = textBridge.wordSegments("ภาษาไทยง่าย 😀 ok", "th");
  const segments: [number, number, number][] = [];
  for (let i = 0; i < flat.length; i += 3) segments.push([flat[i]!, flat[i + 1]!, flat[i + 2]!]);
  assert.equal(segments[0]![0], 0);
  for (let i = 1; i < segments.length; i++) assert.equal(segments[i]![0], segments[i - 1]![1]);
  assert.equal(segments.at(-1)![1], "ภาษาไทยง่าย 😀 ok".length);
  const thaiWords = segments.filter(([start, end, word]) => word === 1 && end <= 11);
  assert.ok(thaiWords.length >= 2, "the Thai run splits into several words");
});

test("case mapping is language-sensitive and unknown tags use the root rules", () => {
  assert.equal(textBridge.caseMap("straße", "de", true), "STRASSE");
  assert.equal(textBridge.caseMap("i", "tr", true), "İ");
  assert.equal(textBridge.caseMap("i", "not a tag!", true), "I");
});

test("locale numbers, dates and collation", () => {
  assert.equal(textBridge.decimalSeparator("de-DE"), ",");
  assert.equal(textBridge.decimalSeparator("en-US"), ".");
  assert.equal(textBridge.decimalSeparator("???"), ".");
  assert.equal(textBridge.numericDate(2024, 5, 1, "en-GB"), "01/05/2024");
  assert.equal(textBridge.collate("a", "b", "en"), -1);
  assert.equal(textBridge.collate("ä", "z", "sv"), 1);
});

test("legacy decoding names the encoding by its WHATWG label", () => {
  assert.equal(textBridge.decodeLegacy(new Uint8Array([0x80, 0xc0, 0x41]), "windows-1251"), "ЂАA");
  assert.equal(textBridge.decodeLegacy(new Uint8Array([0x41]), "no-such-encoding"), null);
});
