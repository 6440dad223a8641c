#pragma once

// Publications built in the tests: a page setup from the defaults, text
// frames and stories placed by hand, and the built-in fonts.

#include <cstddef>
#include <string>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset::testing {

// Every built-in face, loaded once per test process.
const HbFontRegistry& layoutFonts();

// A partial record from JSON text.
model::Value record(const std::string& json);

// Paragraphs of 10 pt Noto Sans with exact 12 pt line spacing and no space
// after, so that line positions are round numbers; `props` is merged over
// that.
model::Value paragraph(const std::string& text, const std::string& props = "{}");

// A text frame with the given box; `fields` (JSON) replaces members.
model::Value textFrame(const std::string& id, const std::string& storyId, double x, double y,
                       double width, double height, const std::string& fields = "{}");

class TestPublication {
 public:
  explicit TestPublication(std::size_t pages = 1);

  // A story with the paragraphs, shown by `frameIds` in that order.
  TestPublication& story(const std::string& id, std::vector<model::Value> paragraphs,
                         std::vector<std::string> frameIds);
  TestPublication& onPage(std::size_t page, model::Value item);
  TestPublication& onMaster(model::Value item);  // the first master's own side
  TestPublication& set(const model::Path& path, model::Value value);

  model::Value doc;
};

// About `words` words of running English text.
std::string words(std::size_t count);

// The lines' tops, rounded to hundredths.
std::vector<double> tops(const FrameLayout& frame);

}  // namespace brisle::typeset::testing
