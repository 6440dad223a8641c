// Autoflow over real layouts: a story flows page by page until it fits, the
// page budget holds, and runs that cannot help add nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../layout/layout_fixtures.h"
#include "brisle/model/items.h"
#include "brisle/model/transaction.h"
#include "brisle/typeset/layout/autoflow.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::typeset {
namespace {

using testing::paragraph;
using testing::TestPublication;
using testing::textFrame;
using testing::words;

// One story "s" of `wordCount` words in frame "f" (200 × 150 pt) on the
// first of `pages` pages.
model::Value storyOnFirstPage(std::size_t wordCount, std::size_t pages = 1,
                              double frameHeight = 150) {
  TestPublication publication(pages);
  publication.story("s", {paragraph(words(wordCount))}, {"f"});
  publication.onPage(0, textFrame("f", "s", 72, 72, 200, frameHeight));
  return publication.doc;
}

TEST(Autoflow, FlowsOntoNewPagesUntilTheStoryFits) {
  struct Case {
    const char* name;
    std::size_t words;
    std::size_t pages;
    std::size_t maxPages;
    bool reuse;
    bool expectSomePages;
    bool expectOverflow;
  };
  const std::vector<Case> cases = {
      {"fits: nothing to do", 10, 1, 200, true, false, false},
      {"long text: pages until it fits", 1500, 1, 200, true, true, false},
      {"budget of one page", 1500, 1, 1, true, true, true},
      {"empty next pages taken first", 1500, 3, 200, true, true, false},
  };
  TypesetEngine engine(testing::layoutFonts());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const model::Value doc = storyOnFirstPage(c.words, c.pages);
    model::AutoflowOptions options;
    options.maxPages = c.maxPages;
    options.reuseEmptyPages = c.reuse;
    const AutoflowOutcome outcome = autoflowDocument(doc, "f", options, engine);
    const model::AutoflowResult& result = outcome.result;
    EXPECT_EQ(result.overflow, c.expectOverflow);
    EXPECT_EQ(result.framesAdded > 0, c.expectSomePages);
    EXPECT_LE(result.pagesAdded, c.maxPages);
    EXPECT_EQ(result.blankPagesAdded, 0u);

    const model::Value& chain = outcome.doc["stories"]["s"]["frameIds"];
    ASSERT_EQ(chain.size(), result.framesAdded + 1);
    EXPECT_EQ(outcome.doc["pages"].size(), c.pages + result.pagesAdded);
    const DocumentLayout layout = engine.layout(outcome.doc);
    EXPECT_EQ(storyOverflows(outcome.doc, layout, "s"), c.expectOverflow);
    // One frame per page, every one of them showing text.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const std::string id = chain[i].asString();
      EXPECT_EQ(model::pageIndexOfItem(outcome.doc, id), static_cast<std::ptrdiff_t>(i));
      const FrameLayout* frame = getFrameLayout(layout, id);
      ASSERT_NE(frame, nullptr);
      EXPECT_NE(frame->start, frame->end);
    }
  }
}

TEST(Autoflow, EndsWhenANewFrameWouldStayEmpty) {
  // A frame shorter than one line takes no text, and neither would a copy.
  TypesetEngine engine(testing::layoutFonts());
  const model::Value doc = storyOnFirstPage(50, 1, 6);
  const AutoflowOutcome outcome = autoflowDocument(doc, "f", {}, engine);
  EXPECT_EQ(outcome.result, (model::AutoflowResult{0, 0, true, 0}));
  EXPECT_TRUE(outcome.doc.sameNode(doc));
}

TEST(Autoflow, OnlyTextFramesOnPagesQualify) {
  TypesetEngine engine(testing::layoutFonts());
  TestPublication onMaster(1);
  onMaster.story("s", {paragraph(words(1500))}, {"m"});
  onMaster.onMaster(textFrame("m", "s", 72, 72, 200, 150));
  const AutoflowOutcome master = autoflowDocument(onMaster.doc, "m", {}, engine);
  EXPECT_EQ(master.result.framesAdded, 0u);
  EXPECT_TRUE(master.doc.sameNode(onMaster.doc));

  const model::Value doc = storyOnFirstPage(1500);
  const AutoflowOutcome missing = autoflowDocument(doc, "nothing", {}, engine);
  EXPECT_EQ(missing.result, (model::AutoflowResult{}));
}

TEST(Autoflow, FacingPagesMirrorTheFrameOntoTheLeftPage) {
  TypesetEngine engine(testing::layoutFonts());
  const model::Value doc = storyOnFirstPage(600);
  const model::Value facing =
      model::setIn(doc, {std::string("setup"), std::string("facingPages")}, model::Value(true));
  const AutoflowOutcome outcome = autoflowDocument(facing, "f", {}, engine);
  ASSERT_GE(outcome.result.framesAdded, 1u);
  const double pageWidth = facing["setup"]["width"].asNumber();
  const model::Value second =
      model::getItem(outcome.doc, outcome.doc["stories"]["s"]["frameIds"][1].asStringView());
  EXPECT_DOUBLE_EQ(second["x"].asNumber(), pageWidth - 72 - 200);
}

}  // namespace
}  // namespace brisle::typeset
