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

// Checks each run twice: against the counts it reports, and against a new layout of the document
// it returns.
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
  // The second and third cases differ only in the page budget, so the overflow left in the third
  // comes from the budget alone. The last one starts with two empty pages after the first, which
  // the run may fill before it adds any.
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
    // Counts frames rather than pages, because a frame placed on a reused empty page adds no page.
    EXPECT_EQ(result.framesAdded > 0, c.expectSomePages);
    EXPECT_LE(result.pagesAdded, c.maxPages);
    EXPECT_EQ(result.blankPagesAdded, 0u);

    const model::Value& chain = outcome.doc["stories"]["s"]["frameIds"];
    // The chain starts with the original frame "f", hence one more than the frames added.
    ASSERT_EQ(chain.size(), result.framesAdded + 1);
    EXPECT_EQ(outcome.doc["pages"].size(), c.pages + result.pagesAdded);
    const DocumentLayout layout = engine.layout(outcome.doc);
    // The reported overflow must agree with what the finished document shows when it is laid out
    // again.
    EXPECT_EQ(storyOverflows(outcome.doc, layout, "s"), c.expectOverflow);
    // One frame per page, every one of them showing text.
    for (std::size_t i = 0; i < chain.size(); ++i) {
      const std::string id = chain[i].asString();
      // The story starts on page 0 and continues on each following page, so the place in the chain
      // is also the page index. A skipped page or two frames on one page would break this.
      EXPECT_EQ(model::pageIndexOfItem(outcome.doc, id), static_cast<std::ptrdiff_t>(i));
      const FrameLayout* frame = getFrameLayout(layout, id);
      // Stops the test here, since the next check reads through the pointer.
      ASSERT_NE(frame, nullptr);
      EXPECT_NE(frame->start, frame->end);
    }
  }
}

TEST(Autoflow, EndsWhenANewFrameWouldStayEmpty) {
  // A frame shorter than one line takes no text, and neither would a copy.
  TypesetEngine engine(testing::layoutFonts());
  // The frame is 6 pt high. The run must report overflow with all counts at zero and hand back the
  // document it was given, without a leftover trial page or frame.
  const model::Value doc = storyOnFirstPage(50, 1, 6);
  const AutoflowOutcome outcome = autoflowDocument(doc, "f", {}, engine);
  EXPECT_EQ(outcome.result, (model::AutoflowResult{0, 0, true, 0}));
  EXPECT_TRUE(outcome.doc.sameNode(doc));
}

TEST(Autoflow, OnlyTextFramesOnPagesQualify) {
  TypesetEngine engine(testing::layoutFonts());
  // The text is as long as in the overflowing cases above and the frame has the same size, so a
  // count of zero cannot mean that the story simply fit.
  TestPublication onMaster(1);
  onMaster.story("s", {paragraph(words(1500))}, {"m"});
  onMaster.onMaster(textFrame("m", "s", 72, 72, 200, 150));
  const AutoflowOutcome master = autoflowDocument(onMaster.doc, "m", {}, engine);
  EXPECT_EQ(master.result.framesAdded, 0u);
  EXPECT_TRUE(master.doc.sameNode(onMaster.doc));

  // This story would flow from "f"; only the unknown frame id keeps the run from doing anything,
  // and the result stays at its defaults.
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
  // Guards the access to the second entry of the chain below.
  ASSERT_GE(outcome.result.framesAdded, 1u);
  const double pageWidth = facing["setup"]["width"].asNumber();
  const model::Value second =
      model::getItem(outcome.doc, outcome.doc["stories"]["s"]["frameIds"][1].asStringView());
  // The first frame starts 72 pt from the left edge, so its mirror image ends 72 pt from the right
  // edge. On a page 600 pt wide, x would be 600 - 72 - 200 = 328.
  EXPECT_DOUBLE_EQ(second["x"].asNumber(), pageWidth - 72 - 200);
}

// A step without the ids a run makes up, so that two runs compare.
model::Value withoutIds(const model::AutoflowStep& step) {
  // The ids are blanked rather than dropped, and a step without a new page gets a null value, so a
  // step that reuses a page still differs from one that adds a page.
  return model::Value::object(
      {{"pageIndex", static_cast<double>(step.pageIndex)},
       {"newPage", step.newPage ? step.newPage->with("id", "") : model::Value()},
       {"frame", step.frame.with("id", "")}});
}

TEST(Autoflow, TheEnginePlansWhatLayingOutEveryVersionPlans) {
  // The engine's run continues the story's flow from frame to frame; it
  // must keep and refuse exactly the steps that laying out each scratch
  // version in full keeps and refuses.
  const char* keepy = R"({"keepWithNext": true, "keepLinesTogether": true})";
  const char* strict = R"({"widows": 3, "orphans": 3})";
  std::vector<model::Value> mixed;
  // Each heading must stay with the paragraph after it. The body lengths vary from 20 to 89 words
  // (20, 57, 24 and so on), so frame ends fall at many different places among the keeps, and every
  // third body also asks for three widow and orphan lines.
  for (std::size_t i = 0; i < 30; ++i) {
    mixed.push_back(paragraph("Heading " + std::to_string(i), keepy));
    mixed.push_back(paragraph(words(20 + (i * 37) % 70), i % 3 == 0 ? strict : "{}"));
  }
  // Adding a page can change a page count shown in text that is already set, so the case using
  // this paragraph expects the engine to lay out versions instead of continuing the flow.
  model::Value field = paragraph(words(30));
  field = field.with("runs", field["runs"].pushed(model::Value::object(
                                 {{"text", "\xEF\xBF\xBC"},
                                  {"field", "pageCount"},
                                  {"styleId", nullptr},
                                  {"props", testing::record(R"({"fontSize": 10})")}})));
  struct Case {
    const char* name;
    std::vector<model::Value> paragraphs;
    const char* frame;  // members over the 200 × 150 pt frame at 72, 72
    std::size_t pages = 1;
    bool facing = false;
    bool grid = false;
    std::size_t maxPages = 200;
    bool laysOutVersions = false;  // where the flow cannot simply go on
  };
  // The members after the frame are positional, so a case that sets a late one spells out those
  // before it. In the facing-pages case the frame hangs over the page edge and wraps text, so a
  // new frame can push text on the partner page that was set earlier; that case too expects
  // versions to be laid out.
  const std::vector<Case> cases = {
      {"keeps, widows and orphans", mixed, "{}"},
      {"two columns", mixed, R"({"columns": {"count": 2, "gutter": 12}})"},
      {"facing pages, frame wrapping across the spine", mixed,
       R"({"x": -30, "wrap": {"mode": "box", "offset": 4}})", 1, true, false, 200, true},
      {"baseline grid",
       {paragraph(words(500), R"({"alignToBaselineGrid": true})")},
       "{}",
       1,
       false,
       true},
      {"empty pages taken first", mixed, "{}", 4},
      {"page budget", mixed, "{}", 1, false, false, 3},
      {"a field in the text", {field, paragraph(words(500))}, "{}", 1, false, false, 200, true},
      {"paragraph taller than any frame",
       {paragraph(words(60)), paragraph(words(500), keepy)},
       "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPublication publication(c.pages);
    publication.story("s", c.paragraphs, {"f"});
    publication.onPage(0, textFrame("f", "s", 72, 72, 200, 150, c.frame));
    if (c.facing) publication.set({std::string("setup"), std::string("facingPages")}, true);
    if (c.grid)
      publication.set({std::string("setup"), std::string("baselineGrid")},
                      testing::record(R"({"enabled": true, "start": 36, "increment": 14})"));
    model::AutoflowOptions options;
    options.maxPages = c.maxPages;
    options.reuseEmptyPages = true;

    TypesetEngine engine(testing::layoutFonts());
    const DocumentLayout layout = engine.layout(publication.doc);
    // Must be read after the full layout and before planning, as it is the mark that planning is
    // compared with below.
    const double passMs = engine.lastStats().ms;
    const model::AutoflowPlan continued =
        planAutoflow(publication.doc, layout, "f", options, engine);
    // The time of the last pass serves as a sign of whether planning ran another layout: it should
    // stay the same where the flow just goes on, and change where versions are laid out.
    EXPECT_EQ(engine.lastStats().ms != passMs, c.laysOutVersions);
    // The reference plan comes from a second engine, so nothing the first one holds can influence
    // it. The callback gives planAutoflow a full layout of each version it tries.
    TypesetEngine fresh(testing::layoutFonts());
    const model::AutoflowPlan whole =
        planAutoflow(publication.doc, layout, "f", options,
                     [&fresh](const model::Value& version) { return fresh.layout(version); });
    EXPECT_EQ(continued.overflow, whole.overflow);
    // Equal lengths are required before the steps are compared by index.
    ASSERT_EQ(continued.steps.size(), whole.steps.size());
    for (std::size_t i = 0; i < whole.steps.size(); ++i)
      EXPECT_EQ(withoutIds(continued.steps[i]), withoutIds(whole.steps[i])) << "step " << i;
  }
}

}  // namespace
}  // namespace brisle::typeset
