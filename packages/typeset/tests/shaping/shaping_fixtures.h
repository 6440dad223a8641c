#pragma once

// Fixtures of the shaping tests: a registry with every built-in face as the
// build copied them, and a compact way to describe paragraphs.

#include <string>
#include <vector>

#include "brisle/model/styles.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"

namespace brisle::typeset::testing {

// Every built-in face, loaded once per test process.
const HbFontRegistry& builtInFonts();

// 10 pt Noto Sans, American English.
model::CharProps charProps(std::string family = "Noto Sans", double size = 10);

struct RunSpec {
  std::string text;  // UTF-8
  model::CharProps props = charProps();
  std::string field;  // a field kind name, or empty
  std::string link;
};

// A paragraph of runs over the first run's properties as base properties.
ParagraphInput paragraphOf(const std::vector<RunSpec>& runs, model::ParagraphProps props = {});
// One run of 10 pt Noto Sans.
ParagraphInput paragraphOf(const std::string& text, model::ParagraphProps props = {});

PreparedParagraph prepare(const ParagraphInput& input);

// UTF-16 code units as a string of their own.
std::u16string utf16(const std::string& utf8);

double totalAdvance(const std::vector<ShapedGlyph>& glyphs);

}  // namespace brisle::typeset::testing
