/*
 * Checks when text drawn in a substitute face is made to fit by switching its box to shrinking.
 * Each case builds one text box, lays it out with the bundled fonts through a real typeset engine,
 * and compares the number of shrunk boxes and the box's final fitting mode.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "brisle/editor/document_files.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/model/items.h"
#include "brisle/typeset/fonts/bundled_font_files.h"
#include "brisle/typeset/fonts/bundled_fonts.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::editor {
namespace {

// The registry is filled on the first call and then shared, so the fonts are loaded once per run.
// It is a static, so references to it stay valid for the engine and the tests.
const typeset::HbFontRegistry& bundledFonts() {
  static const std::unique_ptr<typeset::HbFontRegistry> registry = [] {
    auto loaded = std::make_unique<typeset::HbFontRegistry>();
    typeset::loadBundledFonts(*loaded, typeset::directoryFontLoader(typeset::bundledFontsDir()));
    return loaded;
  }();
  return *registry;
}

// One page with a 200 × 50 pt text box holding a 30 pt headline.
Value headline(const std::string& family, const std::string& text, const std::string& autoFit) {
  Value doc = model::createDocument();
  // The ids are fixed because story and frame refer to each other: the frame is created for
  // story_a, and the story lists text_a in its frameIds. Both names have to be changed together.
  Value story = model::createStory(text, nullptr, "story_a");
  Value paragraph = story["paragraphs"][0];
  Value run =
      paragraph["runs"][0].with("props", Value::object({{"fontFamily", family}, {"fontSize", 30}}));
  story = story.with("paragraphs", Value::array({paragraph.with("runs", Value::array({run}))}))
              .with("frameIds", Value::array({Value("text_a")}));
  // At 30 pt one line fits into the height of 50 pt, but two lines already come to 60 pt. A
  // headline that wraps therefore overflows, and "Short" does not.
  Value frame = model::createTextFrame({50, 50, 200, 50}, "story_a")
                    .with("id", "text_a")
                    .with("autoFit", autoFit);
  Value page = doc["pages"][0];
  page = page.with("items", Value::array({frame}));
  return doc.with("pages", Value::array({page}))
      .with("stories", Value::object({{"story_a", story}}));
}

TEST(SubstituteFit, ShrinksOverflowingBoxesDrawnInAFaceOfOtherWidths) {
  struct Case {
    const char* family;
    const char* text;
    const char* autoFit;
    std::size_t shrunk;
  };
  const Case cases[] = {
      {"No Such Family", "A headline too long", "none", 1},  // a generic face: shrunk
      {"No Such Family", "Short", "none", 0},                // fits: left alone
      {"Arial", "A headline too long", "none",
       0},  // a metric-compatible face: the file's own overflow
      {"No Such Family", "A headline too long", "grow", 0},  // the box's own fitting stays
      {"No Such Family",
       "A text so long that only shrinking it far below half its size would make it fit at all "
       "in this small box",
       "none", 0},  // too small to keep the design
  };
  // The lambda refers to this engine, so the engine has to be declared first and live as long as
  // layoutOf is used. One engine serves all the cases.
  typeset::TypesetEngine engine(bundledFonts());
  const LayoutFunction layoutOf = [&engine](const Value& doc) {
    return std::make_shared<const typeset::DocumentLayout>(engine.layout(doc));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " / " + c.text);
    const Value doc = headline(c.family, c.text, c.autoFit);
    const SubstituteFit fit = fitSubstitutedText(doc, bundledFonts(), layoutOf);
    EXPECT_EQ(fit.shrunk, c.shrunk);
    // A shrunk box has its mode changed to "shrink"; otherwise the mode of the case stays, such as
    // "grow" or "none".
    EXPECT_EQ(model::getItem(fit.doc, "text_a")["autoFit"].asString(),
              c.shrunk > 0 ? "shrink" : c.autoFit);
  }
}

}  // namespace
}  // namespace brisle::editor
