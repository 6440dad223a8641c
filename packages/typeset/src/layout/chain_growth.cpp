/*
 * Lays out a story's chain of text frames once, then extends that same layout as pages are added.
 * start() turns away chains it can't extend, adds the existing frames and runs the flow to its
 * end. grow() appends one frame, reopens the flow and reports what came of it. Both add frames
 * through addFrame(), which fills the chain the flow was built on.
 */
#include "layout/chain_growth.h"

#include <unordered_set>

#include "brisle/model/items.h"
#include "brisle/model/text.h"
#include "brisle/typeset/layout/typeset_engine.h"
#include "brisle/typeset/wrap/wrap_obstacles.h"

namespace brisle::typeset {
namespace {

bool showsField(const model::Value& story) {
  for (const model::Value& paragraph : story["paragraphs"].elements()) {
    for (const model::Value& run : paragraph["runs"].elements()) {
      if (model::isFieldRun(run)) return true;
    }
  }
  return false;
}

// Skips the story itself, whose own list would always match.
bool listedByOtherStory(const model::Value& doc, std::string_view storyId,
                        const std::unordered_set<std::string>& frameIds) {
  for (const model::Member& member : doc["stories"].members()) {
    if (member.key == storyId) continue;
    for (const model::Value& id : member.value["frameIds"].elements()) {
      if (frameIds.count(id.asString())) return true;
    }
  }
  return false;
}

model::ContainerRef pageContainer(const model::Value& doc, std::size_t pageIndex) {
  model::ContainerRef container;
  container.kind = model::ContainerKind::Page;
  container.index = pageIndex;
  container.page = doc["pages"][pageIndex];
  return container;
}

}  // namespace

ChainGrowth::ChainGrowth(LayoutCaches& caches, const HbFontRegistry& registry,
                         const model::Value& doc, const model::Value& story)
    : caches_(caches), registry_(registry), inputs_(caches, registry, doc, story, 1) {
  // The flow input keeps the address of a member, so this object must stay where it is; start()
  // hands it out by pointer.
  chain_.flow.story = &inputs_;
  chain_.flow.grid = baselineGridOf(doc);
}

ChainGrowth::~ChainGrowth() = default;

std::unique_ptr<ChainGrowth> ChainGrowth::start(TypesetEngine& engine, const model::Value& doc,
                                                std::string_view storyId) {
  const model::Value* story = doc["stories"].find(storyId);
  // Turning away field runs here is what lets addFrame() leave a frame's field values unset.
  if (!story || !story->isObject() || showsField(*story)) return nullptr;
  std::vector<std::string> ids;
  std::unordered_set<std::string> unique;
  for (const model::Value& id : (*story)["frameIds"].elements()) {
    if (!unique.insert(id.asString()).second) return nullptr;
    ids.push_back(id.asString());
  }
  if (ids.empty() || listedByOtherStory(doc, storyId, unique)) return nullptr;

  const auto found = model::findItems(doc, ids);
  // These pointers lead into the result of findItems(), which has to outlive the loops below.
  std::vector<const model::ItemLocation*> chain;
  for (const std::string& id : ids) {
    const auto location = found.find(id);
    if (location == found.end()) return nullptr;
    const model::Value& item = location->second.item;
    if (item["type"].asStringView() != "text" || item["autoFit"].asStringView() == "shrink" ||
        location->second.container.kind != model::ContainerKind::Page)
      return nullptr;
    chain.push_back(&location->second);
  }
  const std::size_t lastPage = chain.back()->container.index;
  std::unique_ptr<ChainGrowth> growth(
      new ChainGrowth(*engine.caches_, engine.fonts(), doc, *story));
  for (const model::ItemLocation* location : chain) {
    // No frame may lie on a page after the last frame's: pages 0, 2, 1 are refused because 2 > 1,
    // while 1, 0, 2 pass.
    if (location->container.index > lastPage) return nullptr;
    growth->addFrame(doc, location->item, location->container, location->container.index);
  }
  growth->flow_ =
      std::make_unique<StoryFlow>(growth->caches_, growth->registry_, growth->chain_.flow);
  growth->flow_->finish();
  return growth;
}

std::optional<ChainGrowthOutcome> ChainGrowth::grow(const model::Value& next,
                                                    const model::AutoflowStep& step) {
  if (!flow_) return std::nullopt;
  // The new page may face the page before it, whose frames then see its
  // items across the spine.
  for (std::size_t f = frames_.size(); f-- > 0 && pageOf_[f] + 1 == step.pageIndex;) {
    const model::ContainerRef container = pageContainer(next, pageOf_[f]);
    if (frameObstacles(next, frames_[f].frame, container, pageOf_[f]) != frames_[f].obstacles) {
      // The finished lines were set around the old obstacles. With the flow gone, later calls
      // return nothing as well.
      flow_.reset();
      return std::nullopt;
    }
  }
  // Read before addFrame() extends the chain, so that it marks where the new frame's columns
  // begin.
  const std::size_t firstColumn = chain_.flow.columns.size();
  addFrame(next, step.frame, pageContainer(next, step.pageIndex), step.pageIndex);
  flow_->releaseSettledLines(firstColumn);
  flow_->reopen();
  flow_->finish();
  ChainGrowthOutcome outcome;
  outcome.overflow = flow_->overflow();
  const auto placed = flow_->placedFrom(firstColumn);
  // An empty range counts as no text received, just like a missing one.
  outcome.receivedText = placed && placed->first != placed->second;
  return outcome;
}

void ChainGrowth::addFrame(const model::Value& doc, const model::Value& item,
                           const model::ContainerRef& container, std::size_t pageIndex) {
  ChainFrame frame;
  frame.key = item["id"].asString();
  frame.frame = item;
  frame.pageId = doc["pages"][pageIndex]["id"].asString();
  frame.onPage = true;
  // The story shows no field, so the frame's field values never reach it.
  frame.obstacles = frameObstacles(doc, item, container, pageIndex);
  // Both lists grow together because grow() reads them by one index. The frame is stored first, so
  // the chain is given the stored copy and not the local one.
  frames_.push_back(std::move(frame));
  pageOf_.push_back(pageIndex);
  appendChainFrame(chain_, frames_.back());
}

}  // namespace brisle::typeset
