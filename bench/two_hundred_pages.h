/*
 * Builds the same document on every call and loads one font registry for the whole program.
 * publication() takes the pages createDocument makes, puts a text frame on each and collects the
 * frame ids in page order, then adds the body and folio stories under their ids. Frames and
 * stories refer to each other, by storyId on one side and frameIds on the other, so a change to an
 * id must be made on both. with() and withElement() return the changed value, so each edit is
 * stored back level by level: items into page, page into pages, pages into document.
 */
#pragma once

// The 200-page publication the layout and opening benchmarks share: one
// story of 1,600 paragraphs through a two-column frame on every page, and a
// master whose footer shows the page number; and the built-in fonts.

#include <memory>
#include <string>
#include <vector>

#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace brisle::bench {

using model::Value;

// The typing history benchmark names frame text_100 and paragraph 800 directly, so there must be
// more than 100 pages and more than 800 paragraphs.
inline constexpr std::size_t PAGES = 200;
inline constexpr std::size_t PARAGRAPHS = 1600;

// Loads the fonts on the first call and keeps them until the program ends, so callers may hold the
// address in their editor services.
inline const typeset::HbFontRegistry& fonts() {
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*loaded, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

inline std::string paragraphText(std::size_t index) {
  static const char* const WORDS[] = {"the",     "quick",  "brown",  "fox",   "jumps",
                                      "over",    "lazy",   "dogs",   "while", "layout",
                                      "flows",   "every",  "story",  "into",  "columns",
                                      "through", "frames", "chains", "and",   "pages"};
  std::string text = std::to_string(index);
  for (std::size_t i = 0; i < 60; ++i) {
    text += ' ';
    // Since 7 and 20 share no factor, each block of 20 steps uses every word once, and i / 20
    // shifts the order by one for the next block. Paragraph 1 starts with entries 13, 0 and 7: "1
    // into the dogs". The order recurs every 20 paragraphs, but the leading index keeps each text
    // different.
    text += WORDS[(index * 13 + i * 7 + i / 20) % 20];
  }
  return text;
}

inline Value textFrame(const std::string& id, const std::string& storyId, double y, double height) {
  return model::parseJson(R"({"type": "text", "x": 54, "width": 504, "rotation": 0,
      "wrap": {"mode": "none", "offset": 0}, "columns": {"count": 2, "gutter": 12},
      "insets": {"top": 4, "right": 4, "bottom": 4, "left": 4}, "verticalAlign": "top",
      "autoFit": "none"})")
      .with("id", id)
      .with("storyId", storyId)
      .with("y", y)
      .with("height", height);
}

inline Value publication() {
  model::DocumentOptions options;
  options.pageCount = static_cast<int>(PAGES);
  options.locale = "en-US";
  Value doc = model::createDocument(options);
  std::vector<Value> paragraphs;
  for (std::size_t p = 0; p < PARAGRAPHS; ++p) {
    paragraphs.push_back(model::Value::object(
        {{"styleId", nullptr},
         {"props", model::Value::object()},
         {"runs",
          model::Value::array({model::Value::object({{"text", paragraphText(p)},
                                                     {"styleId", nullptr},
                                                     {"props", model::Value::object()}})})}}));
  }
  std::vector<Value> frameIds;
  Value pages = doc["pages"];
  for (std::size_t i = 0; i < PAGES; ++i) {
    const std::string id = "text_" + std::to_string(i);
    frameIds.push_back(Value(id));
    Value page = pages[i];
    // The body frame ends at 54 + 684 = 738, above the folio frame that starts at 750.
    page = page.with("items", model::Value::array({textFrame(id, "story_body", 54, 684)}));
    pages = pages.withElement(i, page);
  }
  doc = doc.with("pages", pages);
  Value folio = model::Value::object(
      {{"styleId", nullptr},
       {"props", model::Value::object()},
       {"runs", model::Value::array({model::Value::object({{"text", "\xEF\xBF\xBC"},
                                                           {"field", "pageNumber"},
                                                           {"styleId", nullptr},
                                                           {"props", model::Value::object()}})})}});
  Value stories = model::Value::object(
      {{"story_body", model::Value::object({{"id", "story_body"},
                                            {"frameIds", model::Value::array(frameIds)},
                                            {"paragraphs", model::Value::array(paragraphs)}})},
       {"story_folio",
        model::Value::object({{"id", "story_folio"},
                              {"frameIds", model::Value::array({Value("text_folio")})},
                              {"paragraphs", model::Value::array({folio})}})}});
  doc = doc.with("stories", stories);
  Value master = doc["masters"][0];
  // The folio frame takes a single column in place of the two that textFrame() sets.
  master = master.with(
      "items", model::Value::array({textFrame("text_folio", "story_folio", 750, 24)
                                        .with("columns", model::parseJson(R"({"count": 1})"))}));
  return doc.with("masters", doc["masters"].withElement(0, master));
}

}  // namespace brisle::bench
