/*
 * Builds small publications as model values and supplies the fonts for laying them out. Paragraphs
 * and text frames start from fixed JSON records, and the caller's JSON is merged over them, so a
 * test states only what differs. TestPublication holds the whole document in one value; its
 * methods replace that value with a changed one and return the object, so calls can be chained. A
 * story refers to its frames by id only, so the frames must also be put on a page under the same
 * ids.
 */
#include "layout_fixtures.h"

#include <cmath>
#include <memory>

#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace brisle::typeset::testing {

// The static is filled on the first call and shared from then on. If loading throws, it stays
// unset and the next call tries again.
const HbFontRegistry& layoutFonts() {
  static const std::unique_ptr<HbFontRegistry> registry = [] {
    auto fonts = std::make_unique<HbFontRegistry>();
    const BundledFontsLoad load = loadBundledFonts(*fonts, directoryFontLoader(bundledFontsDir()));
    // Stops with the name of the first file that failed, instead of letting tests run with a face
    // missing.
    if (!load.failed.empty()) throw FontError("built-in font failed: " + load.failed[0].file);
    return fonts;
  }();
  return *registry;
}

model::Value record(const std::string& json) {
  return model::parseJson(json);
}

namespace {

// The merge is one level deep: a nested record is replaced whole. {"columns": {"count": 2}} would
// lose the default gutter, so callers give both members.
model::Value merged(model::Value base, const model::Value& changes) {
  for (const model::Member& member : changes.members())
    base = base.with(member.key, member.value);
  return base;
}

}  // namespace

// `props` changes only the paragraph's properties. The font, size and language sit on the single
// run and stay as they are here.
model::Value paragraph(const std::string& text, const std::string& props) {
  const model::Value base = record(
      R"({"lineSpacing": {"mode": "exact", "value": 12}, "spaceAfter": 0, "spaceBefore": 0})");
  const model::Value run = model::Value::object(
      {{"text", text},
       {"styleId", nullptr},
       {"props", record(R"({"fontFamily": "Noto Sans", "fontSize": 10, "lang": "en-US"})")}});
  return model::Value::object({{"styleId", nullptr},
                               {"props", merged(base, record(props))},
                               {"runs", model::Value::array({run})}});
}

// The insets take 4 pt from each side: a frame 208 by 44 has 200 by 36 inside, which is three 12
// pt rows, and two columns with a gutter of 8 are 96 wide each.
model::Value textFrame(const std::string& id, const std::string& storyId, double x, double y,
                       double width, double height, const std::string& fields) {
  model::Value frame = record(R"({"type": "text", "name": "", "rotation": 0, "flipH": false,
    "flipV": false, "locked": false, "hidden": false, "opacity": 1,
    "wrap": {"mode": "none", "offset": 0}, "columns": {"count": 1, "gutter": 12},
    "insets": {"top": 4, "right": 4, "bottom": 4, "left": 4}, "verticalAlign": "top",
    "fill": {"type": "none"}, "autoFit": "none", "ignoreWrap": false})");
  frame = frame.with("id", id).with("storyId", storyId);
  frame = frame.with("x", x).with("y", y).with("width", width).with("height", height);
  // Merged last, so `fields` wins even over the id and the box set above.
  return merged(frame, record(fields));
}

TestPublication::TestPublication(std::size_t pages) {
  model::DocumentOptions options;
  options.pageCount = static_cast<int>(pages);
  // The same language as the runs made by paragraph().
  options.locale = "en-US";
  doc = model::createDocument(options);
}

TestPublication& TestPublication::story(const std::string& id, std::vector<model::Value> paragraphs,
                                        std::vector<std::string> frameIds) {
  std::vector<model::Value> ids;
  for (const std::string& frameId : frameIds)
    ids.push_back(model::Value(frameId));
  const model::Value story =
      model::Value::object({{"id", id},
                            {"frameIds", model::Value::array(std::move(ids))},
                            {"paragraphs", model::Value::array(std::move(paragraphs))}});
  // Stories are keyed by id, so a second call with the same id replaces the first story.
  doc = doc.with("stories", doc["stories"].with(id, story));
  return *this;
}

// `page` counts from 0 and must be below the page count given to the constructor. The item goes to
// the end of the page's list, after those placed earlier.
TestPublication& TestPublication::onPage(std::size_t page, model::Value item) {
  doc = model::setIn(doc, {std::string("pages"), page, std::string("items")},
                     doc["pages"][page]["items"].pushed(std::move(item)));
  return *this;
}

TestPublication& TestPublication::onMaster(model::Value item) {
  doc = model::setIn(doc, {std::string("masters"), std::size_t{0}, std::string("items")},
                     doc["masters"][0]["items"].pushed(std::move(item)));
  return *this;
}

TestPublication& TestPublication::set(const model::Path& path, model::Value value) {
  doc = model::setIn(doc, path, std::move(value));
  return *this;
}

std::string words(std::size_t count) {
  static const char* const VOCABULARY[] = {"layout", "of",    "the",     "whole",   "publication",
                                           "flows",  "every", "story",   "through", "its",
                                           "chain",  "and",   "columns", "with",    "care"};
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    // 7 and 15 share no factor, so each block of 15 words uses the whole vocabulary once, and i /
    // 15 shifts the next block by one. Words 0, 1 and 2 take entries 0, 7 and 14; word 15 takes
    // (105 + 1) % 15 = 1. The same count gives the same text on each call.
    text += VOCABULARY[(i * 7 + i / 15) % 15];
  }
  return text;
}

std::vector<double> tops(const FrameLayout& frame) {
  std::vector<double> out;
  for (const LineLayout& line : frame.lines)
    out.push_back(std::round(line.top * 100) / 100);
  return out;
}

}  // namespace brisle::typeset::testing
