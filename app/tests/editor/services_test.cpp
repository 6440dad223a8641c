#include "brisle/editor/services.h"

#include <gtest/gtest.h>

#include "brisle/editor/editor.h"
#include "brisle/model/defaults.h"
#include "brisle/model/json.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"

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
  doc = model::setIn(doc, {std::string("pages"), std::size_t{0}, std::string("items")},
                     Value::array({frame}));
  return doc.with("stories", doc["stories"].with("story_a", story));
}

TEST(Services, WithoutARegistryEveryLayoutIsEmpty) {
  Services services = createServices(nullptr);
  EXPECT_EQ(services.engine, nullptr);
  LayoutResult layout = services.layout(publicationWithText());
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(layout->frames.empty() && layout->stories.empty() && layout->tables.empty());
}

TEST(Services, TheEngineLaysOutEachVersionOfTheEditor) {
  typeset::HbFontRegistry fonts;
  typeset::loadBundledFonts(fonts, typeset::directoryFontLoader(typeset::bundledFontsDir()));
  Editor editor(createServices(&fonts), publicationWithText());
  ASSERT_NE(editor.services().engine, nullptr);
  const typeset::FrameLayout* frame = typeset::getFrameLayout(editor.layout(), "text_a");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->lines.size(), 2u);
  EXPECT_FALSE(frame->lines[0].runs.empty());
  EXPECT_EQ(editor.layout().stories.at("story_a").frameIds, std::vector<std::string>{"text_a"});

  // A narrower frame in a new version wraps the second paragraph.
  LayoutResult before = editor.layoutResult();
  editor.apply("Resize", [](model::Draft& draft) {
    draft.set({std::string("pages"), std::size_t{0}, std::string("items"), std::size_t{0},
               std::string("width")},
              60.0);
  });
  EXPECT_NE(editor.layoutResult(), before);
  EXPECT_GT(typeset::getFrameLayout(editor.layout(), "text_a")->lines.size(), 2u);
}

}  // namespace
}  // namespace brisle::editor
