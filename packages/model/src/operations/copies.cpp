/*
 * Copies items with new ids, along with the stories their text frames and table cells use, so that
 * a copy shares no text with its original. One Cloner serves a whole call: it gathers copied
 * frames by source story and builds the new chains only once all items are copied. The stories are
 * written to the document first, and duplicating or pasting then inserts the items. Frames copied
 * in the same call therefore stay linked to each other but not to the originals.
 */
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "brisle/model/copy_ops.h"
#include "brisle/model/factories.h"
#include "brisle/model/ids.h"
#include "brisle/model/schema.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// Makes the copies of one call and the stories they need.
class Cloner {
 public:
  Cloner(Value stories, Value extraStories)
      : stories_(std::move(stories)), extraStories_(std::move(extraStories)) {}

  // Copies one item and, for a group, its children too. The children get the same shift as the
  // group, as their positions aren't relative to it.
  Value copy(const Value& item, double dx, double dy) {
    std::string_view type = item["type"].asStringView();
    ObjectBuilder next(item);
    next.set("id", newId(type.empty() ? "id" : type))
        .set("x", item["x"].asNumber() + dx)
        .set("y", item["y"].asNumber() + dy);
    if (isItemType(item, ItemType::Group) && item["children"].isArray()) {
      std::vector<Value> children;
      for (const Value& child : item["children"].elements())
        children.push_back(copy(child, dx, dy));
      next.set("children", Value::array(std::move(children)));
    } else if (isItemType(item, ItemType::Text)) {
      // Needs the new id, which was set on the builder above, because the chain records the copy
      // and its original as a pair.
      next.set("storyId", joinChain(item, *next.find("id")));
    } else if (isItemType(item, ItemType::Table)) {
      next.set("cells", copyCells(item["cells"]));
    }
    return std::move(next).build();
  }

  // Every new story, its chain in the order of the chain it was copied from
  // (frames that were not in it last).
  std::vector<Value> finish() {
    // Call this once, after the last copy: it moves the cell stories out of the cloner, and frames
    // copied later would be missing from the chains.
    std::vector<Value> result;
    for (Chain& chain : chains_) {
      const Value& sourceFrames = chain.source["frameIds"];
      auto positionOf = [&](const std::string& oldId) {
        auto frames = sourceFrames.elements();
        auto found = std::find_if(frames.begin(), frames.end(),
                                  [&](const Value& id) { return id.asStringView() == oldId; });
        // A frame not found in the source chain gets the position past its end and so sorts last.
        // The stable sort keeps such frames in the order they were copied.
        return static_cast<std::size_t>(found - frames.begin());
      };
      std::stable_sort(chain.frames.begin(), chain.frames.end(), [&](const auto& a, const auto& b) {
        return positionOf(a.second) < positionOf(b.second);
      });
      // Replaces the frame list taken over from the source. Copying C and then A of a chain A, B,
      // C leaves just the two copies, that of A first.
      std::vector<Value> frameIds;
      for (const auto& [frameId, sourceId] : chain.frames)
        frameIds.emplace_back(frameId);
      result.push_back(chain.story.with("frameIds", Value::array(std::move(frameIds))));
    }
    for (Value& story : cellStories_)
      result.push_back(std::move(story));
    return result;
  }

 private:
  struct Chain {
    Value source;  // the story copied from; null when it was missing
    Value story;   // the new story
    std::vector<std::pair<std::string, std::string>> frames;  // new id, old id
  };

  Value lookup(std::string_view storyId) const {
    // The extra stories take precedence, so pasted items get the text they came with even if the
    // document has a story under the same id.
    if (const Value* story = extraStories_.find(storyId)) return *story;
    if (const Value* story = stories_.find(storyId)) return *story;
    return Value();
  }

  Value copyOfStory(std::string_view storyId) const {
    Value source = lookup(storyId);
    // A missing source gives a new story from createStory, so the copy still points to a story
    // that exists.
    return source.isObject() ? source.with("id", newId("story")) : createStory();
  }

  Value joinChain(const Value& frame, const Value& newFrameId) {
    std::string storyId = frame["storyId"].asString();
    // The emplaced number is the index the push below will fill. If the story id is known already,
    // emplace keeps the old entry and the frame joins that chain. An index is stored, not a
    // pointer, because chains_ may reallocate as it grows.
    auto [entry, added] = chainByStory_.emplace(storyId, chains_.size());
    if (added) chains_.push_back({lookup(storyId), copyOfStory(storyId), {}});
    Chain& chain = chains_[entry->second];
    chain.frames.emplace_back(newFrameId.asString(), frame["id"].asString());
    return chain.story["id"];
  }

  Value copyCells(const Value& cells) {
    std::vector<Value> rows;
    for (const Value& row : cells.elements()) {
      std::vector<Value> copies;
      for (const Value& cell : row.elements()) {
        // Each cell gets a story of its own with no frames, since cell text is reached through the
        // cell and not through a chain.
        Value story = copyOfStory(cell["storyId"].asStringView()).with("frameIds", Value::array());
        copies.push_back(cell.with("storyId", story["id"]));
        cellStories_.push_back(std::move(story));
      }
      rows.push_back(Value::array(std::move(copies)));
    }
    return Value::array(std::move(rows));
  }

  Value stories_;
  Value extraStories_;
  std::map<std::string, std::size_t> chainByStory_;
  std::vector<Chain> chains_;
  std::vector<Value> cellStories_;
};

// Writes the new stories to the document but only returns the copied items; the caller has to
// insert them.
std::vector<Value> cloneInto(Draft& doc, std::span<const Value> items, const Value& extraStories,
                             double dx, double dy) {
  Cloner cloner(doc.get(keyPath("stories")), extraStories);
  std::vector<Value> copies;
  for (const Value& item : items)
    copies.push_back(cloner.copy(item, dx, dy));
  std::vector<Value> stories = cloner.finish();
  // Creates the stories object when there is none, so that the entries below have a parent to go
  // into.
  if (!stories.empty() && !doc.get(keyPath("stories")).isObject())
    doc.set(keyPath("stories"), Value::object());
  for (const Value& story : stories)
    doc.set(storyPath(story["id"].asStringView()), story);
  return copies;
}

}  // namespace

std::vector<Value> cloneItems(Draft& doc, std::span<const Value> items, double dx, double dy) {
  return cloneInto(doc, items, Value(), dx, dy);
}

std::vector<std::string> duplicateItems(Draft& doc, std::span<const std::string> ids, double dx,
                                        double dy) {
  std::vector<std::string> originals;
  std::vector<Value> items;
  std::set<std::string_view> seen;
  for (const std::string& id : ids) {
    // A repeated id is skipped, so each item is duplicated once.
    if (!seen.insert(id).second) continue;
    if (std::optional<ItemLocation> location = locate(doc, id)) {
      originals.push_back(id);
      items.push_back(location->item);
    }
  }
  // All items go through one call, so duplicated frames of the same story share one new chain.
  std::vector<Value> copies = cloneItems(doc, items, dx, dy);
  std::vector<std::string> newIds;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // Located again for each copy, because earlier inserts may have moved the original to a higher
    // index.
    std::optional<ItemLocation> location = locate(doc, originals[i]);
    // Places the copy directly after its original in the same list, so it lands in the same group
    // if there is one.
    doc.insert(childPath(location->siblingsPath(), location->index + 1), copies[i]);
    refreshEnclosingGroups(doc, *location);
    newIds.push_back(copies[i]["id"].asString());
  }
  return newIds;
}

std::vector<std::string> pasteItems(Draft& doc, std::string_view containerId,
                                    std::span<const Value> items, const Value& extraStories,
                                    double dx, double dy) {
  std::optional<ContainerRef> container = containerById(doc.current(), containerId);
  // Returns before anything is cloned, so an unknown container leaves no unused stories in the
  // document.
  if (!container) return {};
  std::vector<std::string> newIds;
  for (const Value& copy : cloneInto(doc, items, extraStories, dx, dy)) {
    // Copies are appended in the order of items, after what the container already holds.
    doc.push(container->itemsPath(), copy);
    newIds.push_back(copy["id"].asString());
  }
  return newIds;
}

}  // namespace brisle::model
