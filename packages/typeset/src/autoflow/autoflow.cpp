#include "brisle/typeset/layout/autoflow.h"

#include <string>

#include "brisle/model/items.h"
#include "brisle/model/transaction.h"
#include "brisle/typeset/layout/typeset_engine.h"

namespace brisle::typeset {

bool storyOverflows(const model::Value& doc, const DocumentLayout& layout,
                    std::string_view storyId) {
  const auto story = layout.stories.find(storyId);
  if (story != layout.stories.end()) return story->second.overflow;
  const model::Value& frameIds = doc["stories"][storyId]["frameIds"];
  if (frameIds.empty()) return false;
  const FrameLayout* last = getFrameLayout(layout, frameIds[frameIds.size() - 1].asStringView());
  return last && last->overflow;
}

model::AutoflowPlan planAutoflow(const model::Value& doc, const DocumentLayout& layout,
                                 std::string_view frameId, const model::AutoflowOptions& options,
                                 const LayoutFunction& layoutOf) {
  model::AutoflowPlan plan;
  const model::Value frame = model::getItem(doc, frameId);
  if (frame["type"].asStringView() != "text") return plan;
  plan.storyId = frame["storyId"].asString();
  plan.overflow = storyOverflows(doc, layout, plan.storyId);

  model::Value scratch = doc;
  std::size_t pagesAdded = 0;
  while (plan.overflow && pagesAdded < options.maxPages) {
    std::optional<model::AutoflowStep> step =
        model::planAutoflowStep(scratch, plan.storyId, options.reuseEmptyPages);
    if (!step) break;
    model::Value next = model::runProcedure(scratch, [&](model::Draft& draft) {
      model::applyAutoflowStep(draft, plan.storyId, *step);
    });
    const DocumentLayout nextLayout = layoutOf(next);
    const bool overflows = storyOverflows(next, nextLayout, plan.storyId);
    const FrameLayout* added = getFrameLayout(nextLayout, step->frame["id"].asStringView());
    const bool receivedText = added && added->start != added->end;
    if (overflows && !receivedText) break;
    if (step->newPage) ++pagesAdded;
    plan.steps.push_back(std::move(*step));
    plan.overflow = overflows;
    scratch = std::move(next);
  }
  return plan;
}

model::AutoflowPlan planAutoflow(const model::Value& doc, const DocumentLayout& layout,
                                 std::string_view frameId, const model::AutoflowOptions& options,
                                 TypesetEngine& engine) {
  return planAutoflow(doc, layout, frameId, options,
                      [&engine](const model::Value& version) { return engine.layout(version); });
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
