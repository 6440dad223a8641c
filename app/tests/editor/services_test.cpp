/*
 * Tests the functions that createServices hands to the editor, first without fonts and then with
 * the real typesetting engine. The services turn a document into a layout, and the caret, hit test
 * and selection functions then read that layout together with the same document. The last tests
 * follow a layout made in steps: pageLayout returns as soon as the asked page is done,
 * continueLayout goes on with the rest, and layoutResult finishes it.
 */
#include "brisle/editor/services.h"

#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::editor {
namespace {

// One page with a text frame showing a two-paragraph story in Noto Sans.
Value publicationWithText() {
  Value doc = model::createDocument();
  Value frame = model::parseJson(R"({"id":"text_a","type":"text","x":36,"y":36,"width":200,
    "height":100,"rotation":0,"storyId":"story_a","columns":{"count":1,"gutter":12},
    "insets":{"top":4,"right":4,"bottom":4,"left":4},"verticalAlign":"top",
    "fill":{"type":"none"},"autoFit":"none"})");
  Value story = model::parseJson(R"({"id":"story_a","frameIds":["text_a"],"paragraphs":[
    {"styleId":null,"props":{},"runs":[{"text":"Hello there","styleId":null,
      "props":{"fontFamily":"Noto Sans","fontSize":12}}]},
    {"styleId":null,"props":{},"runs":[{"text":"Second paragraph","styleId":null,
      "props":{"fontFamily":"Noto Sans","fontSize":12}}]}]})");
  // setIn returns a changed copy, so the result has to be assigned. The path replaces the item
  // list of the first page.
  doc = model::setIn(doc, {std::string("pages"), std::size_t{0}, std::string("items")},
                     Value::array({frame}));
  // Frame and story name each other through storyId and frameIds; the key in "stories" has to be
  // the same id.
  return doc.with("stories", doc["stories"].with("story_a", story));
}

// A null registry means no engine, but the layout function can still be called and returns an
// empty layout instead of null.
TEST(Services, WithoutARegistryEveryLayoutIsEmpty) {
  Services services = createServices(nullptr);
  EXPECT_EQ(services.engine, nullptr);
  LayoutResult layout = services.layout(publicationWithText());
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(layout->frames.empty() && layout->stories.empty() && layout->tables.empty());
}

TEST(Services, TheEngineLaysOutEachVersionOfTheEditor) {
  // The services get the registry by pointer, so it is declared before the editor and outlives it.
  typeset::HbFontRegistry fonts;
  typeset::loadBundledFonts(fonts, typeset::directoryFontLoader(typeset::bundledFontsDir()));
  Editor editor(createServices(&fonts), publicationWithText());
  ASSERT_NE(editor.services().engine, nullptr);
  const typeset::FrameLayout* frame = typeset::getFrameLayout(editor.layout(), "text_a");
  ASSERT_NE(frame, nullptr);
  // The frame is 200 pt wide, less 4 pt of inset on each side; both short paragraphs fit into 192
  // pt, one line each.
  ASSERT_EQ(frame->lines.size(), 2u);
  EXPECT_FALSE(frame->lines[0].runs.empty());
  EXPECT_EQ(editor.layout().stories.at("story_a").frameIds, std::vector<std::string>{"text_a"});

  // A narrower frame in a new version wraps the second paragraph.
  LayoutResult before = editor.layoutResult();
  editor.apply("Resize", [](model::Draft& draft) {
    // The path leads to the first item of the first page. At a width of 60 only 52 pt remain
    // between the insets.
    draft.set({std::string("pages"), std::size_t{0}, std::string("items"), std::size_t{0},
               std::string("width")},
              60.0);
  });
  // The edit must yield another layout object, not the one held in before.
  EXPECT_NE(editor.layoutResult(), before);
  EXPECT_GT(typeset::getFrameLayout(editor.layout(), "text_a")->lines.size(), 2u);
}

// Loaded on the first call and kept until the program ends, so that several tests share one
// registry and editors can point to it.
const typeset::HbFontRegistry& bundledFonts() {
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*loaded, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

// Asks each geometry function about the same two lines, "Hello there" with 11 characters and
// "Second paragraph" with 16, so the expected offsets can be counted by hand.
TEST(Services, CaretGeometryComesFromTheLayout) {
  Editor editor(createServices(&bundledFonts()), publicationWithText());
  const Services& services = editor.services();
  const typeset::DocumentLayout& layout = editor.layout();
  const Value& doc = editor.doc();
  const typeset::FrameLayout& frame = *typeset::getFrameLayout(layout, "text_a");
  const typeset::LineLayout& second = frame.lines.at(1);

  const std::optional<typeset::CaretInfo> caret =
      services.caretInfo(layout, doc, "story_a", {1, 0});
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->frameId, "text_a");
  // The caret reaches up to the top of its line, which is the baseline less the ascent.
  EXPECT_DOUBLE_EQ(caret->top, second.baseline - second.ascent);
  EXPECT_FALSE(services.caretInfo(layout, doc, "story_missing", {0, 0}));

  // A click far right of the second line lands at its end.
  EXPECT_EQ(services.hitTest(frame, 1000, second.baseline, doc), (model::TextPosition{1, 16}));
  EXPECT_EQ(services.moveVertical(layout, doc, "story_a", {0, 3}, 1, std::nullopt).para, 1u);
  // There is no line above the first, so moving up goes to the start of the story.
  EXPECT_EQ(services.moveVertical(layout, doc, "story_a", {0, 3}, -1, std::nullopt),
            (model::TextPosition{0, 0}));
  EXPECT_EQ(services.lineBoundary(layout, doc, "story_a", {0, 3}, typeset::LineSide::End),
            (model::TextPosition{0, 11}));
  const typeset::SelectionRects rects =
      services.selectionRects(layout, doc, "story_a", {1, 6}, {0, 2});
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].frameId, "text_a");
  EXPECT_EQ(rects[0].rects.size(), 2u);
}

// The document has text but the layout has no lines: carets and rectangles are absent, and a
// vertical move returns the position it was given.
TEST(Services, WithoutAnEngineTheGeometryOfTheEmptyLayoutIsEmpty) {
  Editor editor(createServices(nullptr), publicationWithText());
  const Services& services = editor.services();
  const typeset::DocumentLayout& layout = editor.layout();
  EXPECT_FALSE(services.caretInfo(layout, editor.doc(), "story_a", {0, 0}));
  EXPECT_TRUE(services.selectionRects(layout, editor.doc(), "story_a", {0, 0}, {1, 3}).empty());
  EXPECT_EQ(services.moveVertical(layout, editor.doc(), "story_a", {0, 4}, 1, 20.0),
            (model::TextPosition{0, 4}));
}

// Three pages of one story; the first page's layout comes before the rest.
Value threePagesOfText() {
  model::DocumentOptions options;
  options.pageCount = 3;
  Value doc = model::createDocument(options);
  std::vector<Value> frameIds;
  std::vector<Value> paragraphs;
  // Each page gets one frame, and the order in frameIds is the order in which the story runs
  // through them.
  for (std::size_t p = 0; p < 3; ++p) {
    const std::string id = "text_" + std::to_string(p);
    frameIds.push_back(Value(id));
    doc = model::setIn(doc, {std::string("pages"), p, std::string("items")},
                       Value::array({model::parseJson(R"({"type":"text","x":36,"y":36,"width":200,
          "height":60,"rotation":0,"storyId":"story_a","columns":{"count":1,"gutter":12},
          "insets":{"top":4,"right":4,"bottom":4,"left":4},"verticalAlign":"top",
          "fill":{"type":"none"},"autoFit":"none"})")
                                         .with("id", id)}));
  }
  // Twelve paragraphs at 12 pt need far more than the 52 pt of height inside one frame, so the
  // text flows on to later pages.
  for (int i = 0; i < 12; ++i)
    paragraphs.push_back(model::parseJson(R"({"styleId":null,"props":{},"runs":[{"text":
      "A paragraph of the story","styleId":null,"props":{"fontFamily":"Noto Sans","fontSize":12}}]})"));
  Value story = Value::object({{"id", "story_a"},
                               {"frameIds", Value::array(frameIds)},
                               {"paragraphs", Value::array(paragraphs)}});
  return doc.with("stories", doc["stories"].with("story_a", story));
}

// A partial layout holds the frames done so far and no stories. The result is then completed in
// place, so a pointer taken early sees the finished layout.
TEST(Editor, APageIsLaidOutBeforeTheRestAndTheWholeLayoutIsTheSameObject) {
  Editor editor(createServices(&bundledFonts()), threePagesOfText());
  const LayoutResult first = editor.pageLayout(0);
  ASSERT_TRUE(first->frames.count("text_0"));
  EXPECT_FALSE(first->frames.count("text_2"));
  EXPECT_TRUE(first->stories.empty());
  // The loop body is empty because continueLayout does a portion of the work itself and returns
  // false when none is left.
  while (editor.continueLayout()) {
  }
  EXPECT_EQ(editor.layoutResult(), first);
  EXPECT_EQ(editor.pageLayout(2), first);
  ASSERT_TRUE(first->stories.count("story_a"));
  // Working in steps must place the same number of lines as laying the document out in one go.
  EXPECT_EQ(first->frames.at("text_2").lines.size(),
            typeset::layoutDocument(editor.doc(), bundledFonts()).frames.at("text_2").lines.size());

  // A new version starts a new pass; finishing it gives a whole layout.
  editor.apply("Resize", [](model::Draft& draft) {
    draft.set({std::string("pages"), std::size_t{1}, std::string("items"), std::size_t{0},
               std::string("height")},
              30.0);
  });
  const LayoutResult second = editor.pageLayout(1);
  EXPECT_NE(second, first);
  EXPECT_FALSE(second->frames.count("text_2"));
  // layoutResult finishes the pending pass and returns the object that pageLayout gave out, so
  // text_2 appears in second afterwards.
  EXPECT_EQ(editor.layoutResult(), second);
  EXPECT_TRUE(second->frames.count("text_2") && second->stories.count("story_a"));
}

TEST(Editor, APageOfASpreadIsLaidOutWithItsPartner) {
  Value doc = threePagesOfText();
  // Facing pages are switched on before the editor is made, so the first layout already groups the
  // pages into spreads.
  doc = model::setIn(doc, {std::string("setup"), std::string("facingPages")}, Value(true));
  Editor editor(createServices(&bundledFonts()), doc);
  // Pages 2 and 3 face each other; page 1 stands alone.
  const LayoutResult layout = editor.pageLayout(1);
  EXPECT_TRUE(layout->frames.count("text_1") && layout->frames.count("text_2"));
}

}  // namespace
}  // namespace brisle::editor
