#pragma once

// Small publications for the text-editing tests: text frames showing
// stories written as plain strings (paragraphs split at "\n", runs at "|",
// a run starting with "*" is bold), optionally chained, and a table.

#include <memory>
#include <string>
#include <vector>

#include "brisle/editor/editor.h"
#include "brisle/model/defaults.h"
#include "brisle/typeset/fonts/font_registry.h"

namespace brisle::editor::testing {

// The built-in fonts, loaded once for all tests.
const typeset::HbFontRegistry& testFonts();

// The story "story_a" with its paragraphs and runs as described above.
Value storyFromText(const std::string& id, const std::string& text);

struct FramePlacement {
  std::string id;
  double x = 36;
  double y = 36;
  double width = 200;
  double height = 100;
  std::size_t page = 0;
};

struct Fixture {
  std::string text;                                   // of story "story_a"
  std::vector<FramePlacement> frames = {{"text_a"}};  // its chain, in order
  int pages = 1;
  bool facing = false;
};

Value publication(const Fixture& fixture);
// A 2 × 2 table "table_t" on page 0 whose cell (0, 1) is covered by (0, 0),
// with the cell texts "a", "" (merged), "c", "d" in stories story_c00 ….
Value publicationWithTable();

// An editor with real fonts (layout, caret geometry) or without an engine.
enum class Layout { Real, None };
std::unique_ptr<Editor> makeEditor(const Value& doc, Layout layout = Layout::Real);

// The story's text with paragraphs joined by "\n", for comparisons.
std::string textOf(const Editor& editor, const std::string& storyId = "story_a");

}  // namespace brisle::editor::testing
