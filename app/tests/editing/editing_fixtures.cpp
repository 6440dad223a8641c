/*
 * Builds the publications and editors that the text-editing tests start from. Data flows from a
 * plain string through storyFromText into a story, which publication places in a new document
 * together with the frames that show it; publicationWithTable extends such a document with a
 * table, and makeEditor wraps the result. Document values are changed by making altered copies, so
 * the result of with, pushed or withElement has to be assigned or returned, or the change is lost.
 */
#include "editing_fixtures.h"

#include "brisle/editor/services.h"
#include "brisle/model/factories.h"
#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

namespace brisle::editor::testing {

namespace {

// Starts with one empty part and keeps empty ones, so "" gives one part and "ab\n" gives "ab" and
// "". That is how a test gets an empty paragraph, and why each paragraph has at least one run.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

Value frameRecord(const FramePlacement& placed, const std::string& storyId) {
  return model::parseJson(R"({"type":"text","rotation":0,"columns":{"count":1,"gutter":12},
    "insets":{"top":4,"right":4,"bottom":4,"left":4},"verticalAlign":"top",
    "fill":{"type":"none"},"autoFit":"none","name":""})")
      .with("id", placed.id)
      .with("storyId", storyId)
      .with("x", placed.x)
      .with("y", placed.y)
      .with("width", placed.width)
      .with("height", placed.height);
}

// The altered copy is passed back up level by level, from items to page to page list to document.
// The page must already exist.
Value addToPage(Value doc, std::size_t page, const Value& item) {
  Value pages = doc["pages"];
  Value record = pages[page];
  record = record.with("items", record["items"].pushed(item));
  return doc.with("pages", pages.withElement(page, record));
}

}  // namespace

const typeset::HbFontRegistry& testFonts() {
  // A function-local static is initialised on the first call and lives until the program ends, so
  // editors can keep the address that makeEditor hands to their services.
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto fonts = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*fonts, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return fonts;
  }();
  return *registry;
}

Value storyFromText(const std::string& id, const std::string& text) {
  std::vector<Value> paragraphs;
  for (const std::string& line : split(text, '\n')) {
    std::vector<Value> runs;
    for (const std::string& part : split(line, '|')) {
      // The emptiness test comes first because an empty run has no first character. In "ab|*cd"
      // the second run becomes bold "cd" with its star dropped.
      const bool bold = !part.empty() && part[0] == '*';
      Value props = Value::object({{"fontFamily", "Noto Sans"}, {"fontSize", 12}});
      if (bold) props = props.with("fontWeight", 700);
      runs.push_back(Value::object(
          {{"text", bold ? part.substr(1) : part}, {"styleId", nullptr}, {"props", props}}));
    }
    paragraphs.push_back(Value::object(
        {{"styleId", nullptr}, {"props", Value::object()}, {"runs", Value::array(runs)}}));
  }
  return Value::object(
      {{"id", id}, {"frameIds", Value::array()}, {"paragraphs", Value::array(paragraphs)}});
}

Value publication(const Fixture& fixture) {
  model::DocumentOptions options;
  options.pageCount = fixture.pages;
  options.facingPages = fixture.facing;
  options.locale = "en-US";
  Value doc = model::createDocument(options);
  Value story = storyFromText("story_a", fixture.text);
  std::vector<Value> frameIds;
  for (const FramePlacement& placed : fixture.frames) {
    doc = addToPage(doc, placed.page, frameRecord(placed, "story_a"));
    frameIds.push_back(Value(placed.id));
  }
  // The link between frames and story is kept on both sides: each frame names the story, and the
  // story lists its frames in chain order.
  story = story.with("frameIds", Value::array(frameIds));
  return doc.with("stories", doc["stories"].with("story_a", story));
}

Value publicationWithTable() {
  Value doc = publication(Fixture{"outside"});
  model::NewTable made = model::createTable({36, 200, 200, 80}, 2, 2);
  const char* texts[] = {"a", "", "c", "d"};
  Value stories = doc["stories"];
  Value cells = made.table["cells"];
  for (std::size_t i = 0; i < 4; ++i) {
    // Cells are numbered row by row, so i = 2 is row 1, column 0, with the story story_c10.
    const std::string id = "story_c" + std::to_string(i / 2) + std::to_string(i % 2);
    stories = stories.with(id, storyFromText(id, texts[i]));
    Value row = cells[i / 2];
    Value cell = row[i % 2].with("storyId", id);
    // The first cell spans both columns and the second is marked as merged. The covered cell still
    // has a story of its own, which is empty.
    if (i == 0) cell = cell.with("colSpan", 2);
    if (i == 1) cell = cell.with("merged", true);
    cells = cells.withElement(i / 2, row.withElement(i % 2, cell));
  }
  Value table = made.table.with("id", "table_t").with("cells", cells);
  return addToPage(doc.with("stories", stories), 0, table);
}

std::unique_ptr<Editor> makeEditor(const Value& doc, Layout layout) {
  // A null registry is what leaves the editor without a layout engine.
  Services services = createServices(layout == Layout::Real ? &testFonts() : nullptr);
  return std::make_unique<Editor>(std::move(services), doc);
}

std::string textOf(const Editor& editor, const std::string& storyId) {
  return model::storyText(editor.doc()["stories"][storyId]);
}

}  // namespace brisle::editor::testing
