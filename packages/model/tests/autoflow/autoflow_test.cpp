// Autoflow steps without a layout: where the next frame goes, which page
// takes it, and the blank pages that finish a run.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "brisle/model/autoflow.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/model/items.h"
#include "brisle/model/transaction.h"

namespace brisle::model {
namespace {

// The defaults describe a one-page publication without a binding, which the tests below get from
// empty braces.
struct PublicationSetup {
  int pages = 1;
  std::optional<std::string> binding;  // facing pages for any binding but "none"
  std::optional<std::string> bindingEdge;
};

// A Letter publication (612 pt wide) whose story "s" ends in frame "f" on
// `framePage`.
Value publication(const PublicationSetup& setup, std::size_t framePage, double rotation = 0) {
  DocumentOptions options;
  options.locale = "en-US";
  options.paperId = "us-letter";
  options.pageCount = setup.pages;
  options.binding = setup.binding;
  options.bindingEdge = setup.bindingEdge;
  Value doc = createDocument(options);
  // The frame starts at x 50, y 60 and is 200 wide. The mirrored positions expected below are
  // worked out from these numbers.
  const Value frame = createTextFrame({50, 60, 200, 300}, "s")
                          .with("id", "f")
                          .with("name", "Body")
                          .with("rotation", rotation);
  // The link is stored on both sides: the frame names story "s", and the story lists "f" in its
  // frameIds.
  const Value story = createStory("text", nullptr, "s").with("frameIds", Value::array({"f"}));
  doc = doc.with("stories", Value::object({{"s", story}}));
  // Replaces the page's whole item list, so the frame is the only item there. setIn throws if the
  // page does not exist, so framePage must be below setup.pages.
  return setIn(doc, {std::string("pages"), framePage, std::string("items")}, Value::array({frame}));
}

// Checks one planned step, then the document after applying it. Single-sided pages keep x at 50.
// In the facing cases the frame is reflected across the page: 612 - 50 - 200 = 362, and a rotation
// of 30 becomes 360 - 30 = 330. The vertical position stays at 60 throughout.
TEST(AutoflowStep, CopiesTheLastFrameOntoTheNextPage) {
  struct Case {
    const char* name;
    PublicationSetup setup;
    std::size_t framePage;
    double rotation;
    bool reuse;
    bool expectNewPage;
    double expectX;
    double expectRotation;
  };
  const std::vector<Case> cases = {
      {"single-sided, appended", {1, std::nullopt, std::nullopt}, 0, 0, true, true, 50, 0},
      {"single-sided, empty next page reused",
       {2, std::nullopt, std::nullopt},
       0,
       0,
       true,
       false,
       50,
       0},
      {"empty next page not reused when asked not to",
       {2, std::nullopt, std::nullopt},
       0,
       0,
       false,
       true,
       50,
       0},
      {"facing, right page to left page mirrors", {1, "side", "left"}, 0, 0, true, true, 362, 0},
      {"facing, mirrored rotation", {1, "side", "left"}, 0, 30, true, true, 362, 330},
      {"facing, left page to right page mirrors", {2, "side", "left"}, 1, 0, true, true, 362, 0},
      {"facing, spine on the right", {1, "side", "right"}, 0, 0, true, true, 362, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value doc = publication(c.setup, c.framePage, c.rotation);
    const std::optional<AutoflowStep> step = planAutoflowStep(doc, "s", c.reuse);
    // Stops the test here if there is no step, since the lines below dereference the optional.
    ASSERT_TRUE(step);
    EXPECT_EQ(step->pageIndex, c.framePage + 1);
    EXPECT_EQ(step->newPage.has_value(), c.expectNewPage);
    // The copy needs an id of its own and does not take over the name "Body", but it stays in the
    // same story.
    EXPECT_NE(step->frame["id"].asStringView(), "f");
    EXPECT_EQ(step->frame["name"].asStringView(), "");
    EXPECT_EQ(step->frame["storyId"].asStringView(), "s");
    EXPECT_DOUBLE_EQ(step->frame["x"].asNumber(), c.expectX);
    EXPECT_DOUBLE_EQ(step->frame["y"].asNumber(), 60);
    EXPECT_DOUBLE_EQ(step->frame["rotation"].asNumber(), c.expectRotation);

    // runProcedure hands back the edited document and leaves doc as it was, so the two page counts
    // can be compared.
    const Value after = runProcedure(doc, [&](Draft& d) { applyAutoflowStep(d, "s", *step); });
    EXPECT_EQ(after["pages"].size(), doc["pages"].size() + (c.expectNewPage ? 1 : 0));
    // Whether the page was inserted or reused, the frame must end up directly after the page it
    // was copied from.
    EXPECT_EQ(pageIndexOfItem(after, step->frame["id"].asStringView()),
              static_cast<std::ptrdiff_t>(c.framePage + 1));
    const Value& chain = after["stories"]["s"]["frameIds"];
    // The chain must hold "f" first and the new frame second, because its order is the order in
    // which the text flows.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[1], step->frame["id"]);
  }
}

// A step is refused for an unknown story, and also when the story's last frame sits on a master
// and not on a document page.
TEST(AutoflowStep, NeedsATextFrameOnADocumentPage) {
  Value doc = publication({}, 0);
  EXPECT_FALSE(planAutoflowStep(doc, "missing", true));

  // The frame is fetched before the page is emptied, as it could not be found afterwards. The
  // story still lists "f", so only the frame's place differs from a document that can flow.
  const Value frame = getItem(doc, "f");
  doc = setIn(doc, {std::string("pages"), std::size_t{0}, std::string("items")}, Value::array());
  doc = setIn(doc, {std::string("masters"), std::size_t{0}, std::string("items")},
              Value::array({frame}));
  EXPECT_FALSE(planAutoflowStep(doc, "s", true));
}

// The last number of each expected result counts the blank pages. In the saddle case 4 pages plus
// 1 from the step plus 3 blanks make 8, a multiple of the four pages on a folded sheet. With
// facing pages, one page inserted before others gets one blank, so the later pages move by two and
// stay on their sides.
TEST(AutoflowPlan, AddsBlankPagesThatKeepSidesAndSaddleSheets) {
  struct Case {
    const char* name;
    PublicationSetup setup;
    std::size_t framePage;
    std::size_t steps;
    AutoflowResult expect;
    std::size_t expectPages;
  };
  const std::vector<Case> cases = {
      {"single-sided adds nothing more",
       {3, std::nullopt, std::nullopt},
       0,
       1,
       {1, 1, false, 0},
       4},
      {"facing, odd pages inserted before others", {3, "side", "left"}, 0, 1, {1, 1, false, 1}, 5},
      {"facing, even pages inserted", {3, "side", "left"}, 0, 2, {2, 2, false, 0}, 5},
      {"facing, odd pages at the end", {1, "side", "left"}, 0, 1, {1, 1, false, 0}, 2},
      {"saddle rounds up to whole sheets", {4, "saddle", "left"}, 3, 1, {1, 1, false, 3}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Value doc = publication(c.setup, c.framePage);
    AutoflowPlan plan;
    plan.storyId = "s";
    // Each step is planned on a copy that already holds the earlier ones, because it continues
    // from the frame they added last. The finished plan is then applied to the untouched doc in
    // one go.
    Value scratch = doc;
    for (std::size_t i = 0; i < c.steps; ++i) {
      // Never reuse: every step inserts a page, as in a full document.
      std::optional<AutoflowStep> step = planAutoflowStep(scratch, "s", false);
      ASSERT_TRUE(step);
      scratch = runProcedure(scratch, [&](Draft& d) { applyAutoflowStep(d, "s", *step); });
      plan.steps.push_back(*step);
    }
    AutoflowResult result;
    // The lambda passes the result out by reference, since runProcedure returns the document.
    const Value after = runProcedure(doc, [&](Draft& d) { result = applyAutoflowPlan(d, plan); });
    EXPECT_EQ(result, c.expect);
    EXPECT_EQ(after["pages"].size(), c.expectPages);
    // The chain grows by one frame per step, so blank pages must not add any.
    EXPECT_EQ(after["stories"]["s"]["frameIds"].size(), c.steps + 1);
    // Every page, blank ones included, must use the same master as the first page of the original.
    for (const Value& page : after["pages"].elements())
      EXPECT_EQ(page["masterId"], doc["pages"][0]["masterId"]);
  }
}

// Two saddle pages do not fill a sheet, yet without steps no blanks are added. sameNode is
// stricter than equality: the very same document must come back. The overflow flag still passes
// from the plan to the result.
TEST(AutoflowPlan, WithoutStepsChangesNothing) {
  const Value doc = publication({2, "saddle", "left"}, 0);
  AutoflowPlan plan;
  plan.storyId = "s";
  plan.overflow = true;
  AutoflowResult result;
  const Value after = runProcedure(doc, [&](Draft& d) { result = applyAutoflowPlan(d, plan); });
  EXPECT_TRUE(after.sameNode(doc));
  EXPECT_EQ(result, (AutoflowResult{0, 0, true, 0}));
}

// With no pages added the notice is empty even if text overflows. The third case has one blank
// page on top of its three, and the text counts just the three.
TEST(AutoflowNotice, CountsPagesAndSaysWhenTextStillOverflows) {
  struct Case {
    AutoflowResult result;
    const char* expect;
  };
  const std::vector<Case> cases = {
      {{0, 0, true, 0}, ""},
      {{1, 1, false, 0}, "Added 1 page with linked text boxes."},
      {{3, 3, false, 1}, "Added 3 pages with linked text boxes."},
      {{200, 200, true, 0},
       "Added 200 pages with linked text boxes \u2014 the text still overflows."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(autoflowNotice(c.result), c.expect);
}

}  // namespace
}  // namespace brisle::model
