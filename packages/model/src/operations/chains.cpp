/*
 * Links text frames so that one story flows through them, and splits such chains again. The link
 * is stored twice, as the ordered frameIds of a story and as the storyId of each frame, and the
 * editing functions update both sides together. Linking goes through canLink first and changes
 * nothing unless that check passes. Lookups of neighbouring frames read the same order from
 * frameIds.
 */
#include <unordered_set>
#include <vector>

#include "brisle/model/chain_ops.h"
#include "brisle/model/factories.h"
#include "brisle/model/ids.h"
#include "brisle/model/schema.h"
#include "brisle/model/text.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

// The largest index value, so adding 1 wraps to 0. Callers have to test for it before doing
// arithmetic with an index.
constexpr std::size_t NOT_LISTED = static_cast<std::size_t>(-1);

std::size_t chainIndex(const Value& story, std::string_view frameId) {
  auto frames = story["frameIds"].elements();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].asStringView() == frameId) return i;
  }
  return NOT_LISTED;
}

// Collects the stories that belong to table cells by walking every container, tables inside groups
// included. The set is built anew on each call.
std::unordered_set<std::string> tableStoryIds(const Value& doc) {
  std::unordered_set<std::string> ids;
  for (const ContainerRef& container : itemLists(doc)) {
    for (const Value& item : flattenItems(container.items())) {
      if (!isItemType(item, ItemType::Table)) continue;
      for (const Value& row : item["cells"].elements()) {
        for (const Value& cell : row.elements())
          ids.insert(cell["storyId"].asString());
      }
    }
  }
  return ids;
}

bool isTextFrame(const std::optional<ItemLocation>& location) {
  return location && isItemType(location->item, ItemType::Text);
}

// Document pages form one region; each master is a region of its own, both
// of its sides included.
bool sameRegion(const ContainerRef& a, const ContainerRef& b) {
  // Page index is ignored for pages, so frames on different document pages can be linked.
  if (a.kind != b.kind) return false;
  return a.kind == ContainerKind::Page || a.index == b.index;
}

LinkCheck refused(std::string_view reason) {
  return {false, std::string(reason), false};
}

// Changes only the frame's side of the link; the caller has to update the story's frameIds. An id
// with no item behind it is passed over.
void setFrameStory(Draft& doc, std::string_view frameId, const Value& storyId) {
  if (std::optional<ItemLocation> frame = locate(doc, frameId))
    doc.set(childPath(frame->path, std::string("storyId")), storyId);
}

// Takes begin up to but not including end. Both must lie within the array, as there is no check
// here.
Value slice(const Value& array, std::size_t begin, std::size_t end) {
  auto elements = array.elements();
  return Value::array(std::vector<Value>(elements.begin() + static_cast<std::ptrdiff_t>(begin),
                                         elements.begin() + static_cast<std::ptrdiff_t>(end)));
}

// Only the sign of step counts: negative looks one frame back, anything else one frame ahead.
std::optional<std::string> neighbour(const Value& doc, std::string_view frameId, int step) {
  Value frame = getItem(doc, frameId);
  if (!isItemType(frame, ItemType::Text)) return std::nullopt;
  const Value& story = doc["stories"][frame["storyId"].asStringView()];
  std::size_t index = chainIndex(story, frameId);
  if (index == NOT_LISTED) return std::nullopt;
  if (step < 0 && index == 0) return std::nullopt;
  // After the last frame this lookup gives no string, and the check below turns that into no
  // neighbour.
  const Value& next = story["frameIds"][step < 0 ? index - 1 : index + 1];
  if (!next.isString()) return std::nullopt;
  return next.asString();
}

}  // namespace

std::string_view linkRefusalMessage(std::string_view reason) {
  if (reason == LINK_MASTER_PAGE) return LINK_MESSAGE_MASTER_PAGE;
  if (reason == LINK_SAME_STORY) return LINK_MESSAGE_SAME_STORY;
  if (reason == LINK_CYCLE) return LINK_MESSAGE_CYCLE;
  if (reason == LINK_IN_TABLE) return LINK_MESSAGE_IN_TABLE;
  if (reason == LINK_NOT_TEXT) return LINK_MESSAGE_NOT_TEXT;
  return LINK_MESSAGE_OTHER;
}

std::string_view linkResultName(LinkResult result) {
  switch (result) {
    case LinkResult::Invalid:
      return "invalid";
    case LinkResult::NeedsConfirm:
      return "needs-confirm";
    case LinkResult::Linked:
      return "linked";
  }
  return "invalid";
}

bool storyHasText(const Value& story) {
  for (const Value& paragraph : story["paragraphs"].elements()) {
    for (const Value& run : paragraph["runs"].elements()) {
      // A field counts as text even when its own text is empty.
      if (!run["text"].asStringView().empty() || isFieldRun(run)) return true;
    }
  }
  return false;
}

bool isTableStory(const Value& doc, std::string_view storyId) {
  return tableStoryIds(doc).count(std::string(storyId)) > 0;
}

// The checks run in a fixed order, and the first that fails gives the reason. Linking a frame to
// itself is reported as not text, before any story is compared.
LinkCheck canLink(const Value& doc, std::string_view fromId, std::string_view toId) {
  std::optional<ItemLocation> from = findItem(doc, fromId);
  std::optional<ItemLocation> to = findItem(doc, toId);
  if (fromId == toId || !isTextFrame(from) || !isTextFrame(to)) return refused(LINK_NOT_TEXT);
  const std::string& fromStoryId = from->item["storyId"].asString();
  const std::string& toStoryId = to->item["storyId"].asString();
  std::unordered_set<std::string> tableStories = tableStoryIds(doc);
  if (tableStories.count(fromStoryId) || tableStories.count(toStoryId))
    return refused(LINK_IN_TABLE);
  if (!sameRegion(from->container, to->container)) return refused(LINK_MASTER_PAGE);
  const Value& toStory = doc["stories"][toStoryId];
  std::size_t toIndex = chainIndex(toStory, toId);
  if (fromStoryId == toStoryId) {
    std::size_t fromIndex = chainIndex(toStory, fromId);
    // In a chain A, B, C, linking C to A would close a loop and is a cycle, while A to C is merely
    // the same story.
    bool earlier = toIndex != NOT_LISTED && fromIndex != NOT_LISTED && toIndex < fromIndex;
    return refused(earlier ? LINK_CYCLE : LINK_SAME_STORY);
  }
  // Text moves only when the target heads its chain. From the middle of a chain just the frames
  // move and the text stays behind, so targetHasText is false and no confirmation is needed.
  bool startsChain = toIndex == 0 || toIndex == NOT_LISTED;
  return {true, {}, toStory.isObject() && startsChain && storyHasText(toStory)};
}

LinkResult linkFrames(Draft& doc, std::string_view fromId, std::string_view toId,
                      const LinkOptions& options) {
  // Source, target and stories are all read from this one value, while the edits go to doc. The
  // old chains thus remain the basis for every later step.
  Value current = doc.current();
  LinkCheck check = canLink(current, fromId, toId);
  if (!check.ok) return LinkResult::Invalid;
  // Nothing has been written yet, so the caller can ask the user and call again with
  // allowNonEmpty.
  if (check.targetHasText && !options.allowNonEmpty) return LinkResult::NeedsConfirm;

  Value source = getItem(current, fromId);
  Value target = getItem(current, toId);
  const Value& stories = current["stories"];

  // The source story, made for the source frame alone when it is missing.
  std::string sourceStoryId = source["storyId"].asString();
  Value sourceStory = stories[sourceStoryId];
  if (!sourceStory.isObject()) {
    // A frame that names a missing story keeps that id, and the story is created under it. A new
    // id is made only when the frame names none.
    if (sourceStoryId.empty()) sourceStoryId = newId("story");
    sourceStory = createStory("", nullptr, sourceStoryId)
                      .with("frameIds", Value::array({Value(std::string(fromId))}));
    setFrameStory(doc, fromId, Value(sourceStoryId));
  }

  // The frames that join the source story, in their order.
  std::vector<Value> moving;
  const std::string& targetStoryId = target["storyId"].asString();
  const Value& targetStory = stories[targetStoryId];
  if (targetStory.isObject()) {
    const Value& frames = targetStory["frameIds"];
    std::size_t index = chainIndex(targetStory, toId);
    // Target in mid-chain: it and the frames after it join the source, while the frames before it
    // keep the old story and all its text.
    if (index != NOT_LISTED && index > 0) {
      auto tail = frames.elements().subspan(index);
      moving.assign(tail.begin(), tail.end());
      doc.set(childPath(storyPath(targetStoryId), std::string("frameIds")),
              slice(frames, 0, index));
    } else {
      // The whole target story is taken over, so its paragraphs go after the source's own before
      // the story is removed. Without this the text would be lost with it.
      if (storyHasText(targetStory)) {
        Value paragraphs = sourceStory["paragraphs"];
        for (const Value& paragraph : targetStory["paragraphs"].elements())
          paragraphs = paragraphs.pushed(paragraph);
        sourceStory = sourceStory.with("paragraphs", paragraphs);
      }
      // The target goes first, even if its story failed to list it, and the loop then skips it so
      // that it isn't added twice.
      moving.emplace_back(std::string(toId));
      for (const Value& frameId : frames.elements()) {
        if (frameId.asStringView() != toId) moving.push_back(frameId);
      }
      doc.remove(storyPath(targetStoryId));
    }
  } else {
    moving.emplace_back(std::string(toId));
  }

  Value storyId(sourceStoryId);
  for (const Value& frameId : moving)
    setFrameStory(doc, frameId.asStringView(), storyId);
  std::size_t sourceIndex = chainIndex(sourceStory, fromId);
  Value frameIds = sourceStory["frameIds"];
  // The moved frames go right behind the source, ahead of the frames that already followed it.
  // Linking A of chain A, B to C of chain C, D gives A, C, D, B.
  std::size_t insertAt = sourceIndex == NOT_LISTED ? frameIds.size() : sourceIndex + 1;
  for (const Value& frameId : moving)
    frameIds = frameIds.inserted(insertAt++, frameId);
  // The source story is written once, with the merged paragraphs and the full frame order.
  doc.set(storyPath(sourceStoryId), sourceStory.with("frameIds", frameIds));
  return LinkResult::Linked;
}

// Splits the chain after frameId. The frames behind it get a new story, while the paragraphs all
// stay with the first part, as only its frameIds is rewritten.
void breakForwardLink(Draft& doc, std::string_view frameId) {
  Value current = doc.current();
  Value frame = getItem(current, frameId);
  if (!isItemType(frame, ItemType::Text)) return;
  const std::string& storyId = frame["storyId"].asString();
  const Value& story = current["stories"][storyId];
  const Value& frames = story["frameIds"];
  std::size_t index = chainIndex(story, frameId);
  // The last frame of a chain has no link to break.
  if (index == NOT_LISTED || index + 1 >= frames.size()) return;

  Value tail = slice(frames, index + 1, frames.size());
  // The new story takes over the style of the first paragraph of the old one.
  Value rest = createStory("", story["paragraphs"][0]["styleId"]).with("frameIds", tail);
  doc.set(childPath(storyPath(storyId), std::string("frameIds")), slice(frames, 0, index + 1));
  doc.set(storyPath(rest["id"].asStringView()), rest);
  for (const Value& id : tail.elements())
    setFrameStory(doc, id.asStringView(), rest["id"]);
}

void breakBackwardLink(Draft& doc, std::string_view frameId) {
  // The link into a frame is the forward link of the one before it. The first frame of a chain has
  // none, so nothing happens.
  if (std::optional<std::string> previous = previousFrame(doc.current(), frameId))
    breakForwardLink(doc, *previous);
}

std::optional<std::string> nextFrame(const Value& doc, std::string_view frameId) {
  return neighbour(doc, frameId, 1);
}

std::optional<std::string> previousFrame(const Value& doc, std::string_view frameId) {
  return neighbour(doc, frameId, -1);
}

}  // namespace brisle::model
