/*
 * Extends a story past its last frame, one page at a time. Planning only reads a version of the
 * publication and describes a page and a frame; applying writes them to a draft and links the
 * frame to the story. Because the link goes at the end of `frameIds`, a later plan made on the
 * resulting version continues from that frame. Page indexes in a step count the pages inserted by
 * the steps before it, so steps must be applied in order.
 */
#include "brisle/model/autoflow.h"

#include <cmath>

#include "brisle/model/defaults.h"
#include "brisle/model/ids.h"
#include "brisle/model/items.h"
#include "brisle/model/spreads.h"

namespace brisle::model {
namespace {

// A rotation mirrored across a vertical axis: r → (360 − r) mod 360.
double mirroredRotation(double rotation) {
  if (rotation == 0) return 0;
  // `fmod` keeps the sign of its dividend, so a rotation above 360 comes out negative: 400 gives
  // -40, then 320.
  const double mirrored = std::fmod(360 - rotation, 360.0);
  return mirrored < 0 ? mirrored + 360 : mirrored;
}

Value pageAt(const Draft& doc, std::size_t index) {
  return doc.get({std::string("pages"), index});
}

}  // namespace

std::optional<AutoflowStep> planAutoflowStep(const Value& doc, std::string_view storyId,
                                             bool reuseEmptyPages) {
  const Value& frameIds = doc["stories"][storyId]["frameIds"];
  if (frameIds.empty()) return std::nullopt;
  const std::string_view lastId = frameIds[frameIds.size() - 1].asStringView();
  const std::optional<ItemLocation> last = findItem(doc, lastId);
  // Gives no step unless the last frame is a text item whose container is a page.
  if (!last || last->item["type"].asStringView() != "text" ||
      last->container.kind != ContainerKind::Page)
    return std::nullopt;
  const std::size_t page = last->container.index;
  const Value& pages = doc["pages"];

  AutoflowStep step;
  step.pageIndex = page + 1;
  // Only the page right after the last frame can be reused; if it holds items, the new page is
  // inserted before it.
  const bool reuse = reuseEmptyPages && page + 1 < pages.size() && pages[page + 1]["items"].empty();
  if (!reuse) step.newPage = createPage(pages[page]["masterId"].asStringView());

  ObjectBuilder frame(last->item);
  frame.set("id", newId("text")).set("name", "");
  // On the opposite side of a spread the frame is mirrored: with page width 600, x 50 and width
  // 400, the new x is 150.
  if (isFacing(doc) && isLeftPage(doc, page) != isLeftPage(doc, page + 1)) {
    const double pageWidth = doc["setup"]["width"].asNumber();
    const Value& item = last->item;
    frame.set("x", pageWidth - item["x"].asNumber() - item["width"].asNumber());
    const double rotation = item["rotation"].asNumber();
    if (rotation != 0) frame.set("rotation", mirroredRotation(rotation));
  }
  step.frame = std::move(frame).build();
  return step;
}

void applyAutoflowStep(Draft& doc, std::string_view storyId, const AutoflowStep& step) {
  // The page has to exist before the frame can be pushed into its `items`.
  if (step.newPage) doc.insert({std::string("pages"), step.pageIndex}, *step.newPage);
  doc.push({std::string("pages"), step.pageIndex, std::string("items")}, step.frame);
  doc.push({std::string("stories"), std::string(storyId), std::string("frameIds")},
           step.frame["id"]);
}

AutoflowResult applyAutoflowPlan(Draft& doc, const AutoflowPlan& plan) {
  AutoflowResult result;
  result.overflow = plan.overflow;
  if (plan.steps.empty()) return result;
  for (const AutoflowStep& step : plan.steps) {
    applyAutoflowStep(doc, plan.storyId, step);
    if (step.newPage) ++result.pagesAdded;
    ++result.framesAdded;
  }

  const Value current = doc.current();
  const std::size_t lastStepPage = plan.steps.back().pageIndex;
  std::size_t pageCount = current["pages"].size();
  // An odd number of insertions would swap left and right for the pages that follow, so one blank
  // page evens it out: 3 added become 4.
  if (result.pagesAdded % 2 == 1 && isFacing(current) && lastStepPage + 1 < pageCount) {
    const Value masterId = pageAt(doc, lastStepPage)["masterId"];
    doc.insert({std::string("pages"), lastStepPage + 1}, createPage(masterId.asStringView()));
    ++result.blankPagesAdded;
    ++pageCount;
  }
  if (current["setup"]["binding"].asStringView() == "saddle") {
    // Read from the draft, since `current` predates the blank page above. Padding then reaches a
    // multiple of 4: 10 pages get 2 blanks.
    const Value masterId = pageAt(doc, pageCount - 1)["masterId"];
    for (; pageCount % 4 != 0; ++pageCount) {
      doc.push({std::string("pages")}, createPage(masterId.asStringView()));
      ++result.blankPagesAdded;
    }
  }
  return result;
}

std::string autoflowNotice(const AutoflowResult& result) {
  // Steps that only reused pages give no notice, even on overflow; blank pages are not counted
  // either.
  if (result.pagesAdded == 0) return {};
  std::string notice = "Added " + std::to_string(result.pagesAdded) +
                       (result.pagesAdded == 1 ? " page" : " pages") + " with linked text boxes";
  if (result.overflow) notice += " \u2014 the text still overflows";
  return notice + ".";
}

}  // namespace brisle::model
