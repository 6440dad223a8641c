/*
 * Plans and applies the frames that an overflowing text story needs. A shared loop asks the model
 * for one step, applies it to a scratch version of the document, lays that version out and keeps
 * the step if it helped. The two public planners differ just in how a step is laid out: through a
 * caller's function, or through the engine with ChainGrowth tried first. Planning leaves the input
 * document as it was; autoflowDocument lays it out, plans, then applies the whole plan in one
 * procedure.
 */
#include "brisle/typeset/layout/autoflow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brisle/model/items.h"
#include "brisle/model/transaction.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "layout/chain_growth.h"

namespace brisle::typeset {

// The story's own layout entry decides when there is one. Otherwise the last frame of the chain
// answers for the story, and a story without frames, or whose last frame has no layout, counts as
// not overflowing.
bool storyOverflows(const model::Value& doc, const DocumentLayout& layout,
                    std::string_view storyId) {
  const auto story = layout.stories.find(storyId);
  if (story != layout.stories.end()) return story->second.overflow;
  const model::Value& frameIds = doc["stories"][storyId]["frameIds"];
  if (frameIds.empty()) return false;
  const FrameLayout* last = getFrameLayout(layout, frameIds[frameIds.size() - 1].asStringView());
  return last && last->overflow;
}

namespace {

// What autoflow learns from laying out the version after a step.
using StepLayout =
    std::function<ChainGrowthOutcome(const model::Value& next, const model::AutoflowStep& step)>;

ChainGrowthOutcome outcomeOf(const model::Value& next, const DocumentLayout& layout,
                             const std::string& storyId, const model::AutoflowStep& step) {
  // The new frame has received text when its laid-out range is not empty; a frame absent from the
  // layout counts as having received none.
  const FrameLayout* added = getFrameLayout(layout, step.frame["id"].asStringView());
  return {storyOverflows(next, layout, storyId), added && added->start != added->end};
}

model::AutoflowPlan runAutoflow(const model::Value& doc, const DocumentLayout& layout,
                                std::string_view frameId, const model::AutoflowOptions& options,
                                const std::function<StepLayout(const std::string&)>& stepLayout) {
  model::AutoflowPlan plan;
  const model::Value frame = model::getItem(doc, frameId);
  if (frame["type"].asStringView() != "text") return plan;
  plan.storyId = frame["storyId"].asString();
  plan.overflow = storyOverflows(doc, layout, plan.storyId);
  if (!plan.overflow) return plan;

  const StepLayout layoutStep = stepLayout(plan.storyId);
  model::Value scratch = doc;
  std::size_t pagesAdded = 0;
  // Just the steps that open a page count towards maxPages, so steps that reuse a page do not use
  // up the limit. With maxPages at 0 the loop does not run, and the plan reports the overflow
  // without steps.
  while (plan.overflow && pagesAdded < options.maxPages) {
    std::optional<model::AutoflowStep> step =
        model::planAutoflowStep(scratch, plan.storyId, options.reuseEmptyPages);
    if (!step) break;
    model::Value next = model::runProcedure(scratch, [&](model::Draft& draft) {
      model::applyAutoflowStep(draft, plan.storyId, *step);
    });
    const ChainGrowthOutcome outcome = layoutStep(next, *step);
    // A frame that took no text while the story still overflows brings no progress, so the step is
    // dropped before it is recorded. The plan then keeps the earlier steps and still reports
    // overflow.
    if (outcome.overflow && !outcome.receivedText) break;
    if (step->newPage) ++pagesAdded;
    plan.steps.push_back(std::move(*step));
    plan.overflow = outcome.overflow;
    scratch = std::move(next);
  }
  return plan;
}

}  // namespace

model::AutoflowPlan planAutoflow(const model::Value& doc, const DocumentLayout& layout,
                                 std::string_view frameId, const model::AutoflowOptions& options,
                                 const LayoutFunction& layoutOf) {
  return runAutoflow(doc, layout, frameId, options, [&layoutOf](const std::string& storyId) {
    return [&layoutOf, storyId](const model::Value& next, const model::AutoflowStep& step) {
      return outcomeOf(next, layoutOf(next), storyId, step);
    };
  });
}

model::AutoflowPlan planAutoflow(const model::Value& doc, const DocumentLayout& layout,
                                 std::string_view frameId, const model::AutoflowOptions& options,
                                 TypesetEngine& engine) {
  std::shared_ptr<ChainGrowth> growth;
  return runAutoflow(doc, layout, frameId, options, [&](const std::string& storyId) {
    // The step function refers to growth by reference, which works because runAutoflow finishes
    // before this variable goes out of scope.
    growth = ChainGrowth::start(engine, doc, storyId);
    return [&engine, &growth, storyId](const model::Value& next, const model::AutoflowStep& step) {
      if (growth) {
        if (std::optional<ChainGrowthOutcome> grown = growth->grow(next, step)) return *grown;
        // After one step without a grown result, growth is given up for the rest of the plan, and
        // the remaining steps use full layouts.
        growth.reset();
      }
      return outcomeOf(next, engine.layout(next), storyId, step);
    };
  });
}

AutoflowOutcome autoflowDocument(const model::Value& doc, std::string_view frameId,
                                 const model::AutoflowOptions& options, TypesetEngine& engine) {
  const model::AutoflowPlan plan = planAutoflow(doc, engine.layout(doc), frameId, options, engine);
  AutoflowOutcome outcome{doc, {}};
  outcome.doc = model::runProcedure(
      doc, [&](model::Draft& draft) { outcome.result = model::applyAutoflowPlan(draft, plan); });
  return outcome;
}

}  // namespace brisle::typeset
