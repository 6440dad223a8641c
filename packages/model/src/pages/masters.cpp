/*
 * Manages master pages in a document draft: adding, renaming and deleting them, filling their left
 * side, and moving items across a spread. A master holds its own items and guides and may have a
 * left object with a second set; a null left means it is single-sided. Pages refer to masters by
 * id, whereas the draft addresses them by list position, so operations look the position up first
 * with masterIndex. An unknown master id leaves the draft unchanged.
 */
#include <algorithm>
#include <set>

#include "brisle/model/copy_ops.h"
#include "brisle/model/defaults.h"
#include "brisle/model/factories.h"
#include "brisle/model/folio.h"
#include "brisle/model/item_ops.h"
#include "brisle/model/master_ops.h"
#include "brisle/model/schema.h"
#include "brisle/model/spreads.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

std::optional<std::size_t> masterIndex(const Draft& doc, std::string_view id) {
  const Value masters = doc.get(keyPath("masters"));
  for (std::size_t i = 0; i < masters.size(); ++i)
    if (masters[i]["id"].asStringView() == id) return i;
  return std::nullopt;
}

Path masterPath(std::size_t index) {
  return {std::string("masters"), index};
}

std::vector<std::string> topLevelIds(const Value& items) {
  std::vector<std::string> ids;
  for (const Value& item : items.elements())
    ids.push_back(item["id"].asString());
  return ids;
}

// Paragraphs without an explicit left or right, such as centred ones, come back unchanged.
Value swappedAlign(const Value& paragraph) {
  std::string_view align = paragraph["props"]["align"].asStringView();
  if (align != "left" && align != "right") return paragraph;
  return paragraph.with("props",
                        paragraph["props"].with("align", align == "left" ? "right" : "left"));
}

// Left-aligned paragraphs of the mirrored frames' stories become
// right-aligned and the other way round, so text hugs the same edge of the
// page as in the original.
void mirrorStoryAlignment(Draft& doc, const std::vector<Value>& items) {
  // A set, because several frames can name the same story and swapping it twice would undo the
  // change. Flattening the items also reaches text frames inside groups.
  std::set<std::string> stories;
  for (const Value& item : flattenItems(Value::array(items)))
    if (isItemType(item, ItemType::Text)) stories.insert(item["storyId"].asString());
  for (const std::string& id : stories) {
    Path paragraphs = childPath(storyPath(id), std::string("paragraphs"));
    Value list = doc.get(paragraphs);
    std::vector<Value> next;
    for (const Value& paragraph : list.elements())
      next.push_back(swappedAlign(paragraph));
    doc.set(paragraphs, Value::array(std::move(next)));
  }
}

Value mirroredGuides(const Value& guides, double pageWidth) {
  std::vector<Value> next;
  for (const Value& guide : guides.elements()) {
    // Only x positions change in a horizontal mirror: on a page 600 wide, 100 becomes 500.
    if (guide["axis"].asStringView() == "x")
      next.push_back(guide.with("position", pageWidth - guide["position"].asNumber()));
    else
      next.push_back(guide);
  }
  return Value::array(std::move(next));
}

}  // namespace

std::string nextMasterName(const Value& doc) {
  // Counts the masters present, so the first is "A-Master" and the third "C-Master".
  return formatNumber(static_cast<double>(doc["masters"].size() + 1), "upper-alpha") + "-Master";
}

Value addMaster(Draft& doc, std::optional<std::string> name) {
  Value master = createMaster(name ? *name : nextMasterName(doc.current()));
  // The list may be absent, and the push below needs an array to append to.
  if (!doc.get(keyPath("masters")).isArray()) doc.set(keyPath("masters"), Value::array());
  doc.push(keyPath("masters"), master);
  return master;
}

void deleteMaster(Draft& doc, std::string_view id) {
  std::optional<std::size_t> index = masterIndex(doc, id);
  if (!index) return;
  Value master = doc.get(masterPath(*index));
  // Items of both sides go through deleteItems while the master still exists; removing the master
  // record alone would skip that operation's own handling.
  std::vector<std::string> ids = topLevelIds(master["items"]);
  for (std::string& left : topLevelIds(master["left"]["items"]))
    ids.push_back(std::move(left));
  deleteItems(doc, ids);
  doc.remove(masterPath(*index));
  const Value pages = doc.get(keyPath("pages"));
  // Pages that used the master are set to no master, so no masterId points at a removed record.
  for (std::size_t i = 0; i < pages.size(); ++i)
    if (pages[i]["masterId"].asStringView() == id)
      doc.set({std::string("pages"), i, std::string("masterId")}, Value());
}

void renameMaster(Draft& doc, std::string_view id, std::string_view name) {
  if (std::optional<std::size_t> index = masterIndex(doc, id))
    doc.set(childPath(masterPath(*index), std::string("name")), name);
}

MasterLeftMode masterLeftModeFromName(std::string_view name) {
  if (name == "empty") return MasterLeftMode::Empty;
  if (name == "copy-right") return MasterLeftMode::CopyRight;
  if (name == "mirror-right") return MasterLeftMode::MirrorRight;
  // An unrecognised name falls back to SingleSided, which makes setMasterLeft drop the left side.
  return MasterLeftMode::SingleSided;
}

// Mirrors the position, not the content, so text and pictures stay readable. With a page width of
// 600, an item at x 50 and 100 wide moves to 450, and a rotation of 30 becomes 330.
Value mirroredItem(const Value& item, double pageWidth) {
  ObjectBuilder next(item);
  next.set("x", pageWidth - item["x"].asNumber() - item["width"].asNumber());
  if (double rotation = item["rotation"].asNumber(); rotation != 0)
    next.set("rotation", normalizedAngle(360 - rotation));
  if (!isGroup(item)) return std::move(next).build();
  // Children are mirrored against the same page width as the group, and the group's bounds are
  // then taken anew from them.
  std::vector<Value> children;
  for (const Value& child : item["children"].elements())
    children.push_back(mirroredItem(child, pageWidth));
  next.set("children", Value::array(std::move(children)));
  if (double angle = item["angle"].asNumber(); angle != 0)
    next.set("angle", normalizedAngle(360 - angle));
  return withGroupBounds(std::move(next).build());
}

// Replaces the left side in whichever mode is chosen: its current items are deleted first, so
// earlier edits to it are lost.
void setMasterLeft(Draft& doc, std::string_view masterId, MasterLeftMode mode) {
  std::optional<std::size_t> index = masterIndex(doc, masterId);
  if (!index) return;
  Path path = masterPath(*index);
  deleteItems(doc, topLevelIds(doc.get(path)["left"]["items"]));
  // Fetched after the deletion, so that it reflects the draft as it now stands.
  Value master = doc.get(path);
  Path leftPath = childPath(path, std::string("left"));
  if (mode == MasterLeftMode::SingleSided) {
    doc.set(leftPath, Value());
    return;
  }
  if (mode == MasterLeftMode::Empty) {
    doc.set(leftPath, Value::object({{"items", Value::array()}, {"guides", Value::array()}}));
    return;
  }
  auto own = master["items"].elements();
  // The left side gets clones, since the originals stay in use on the master's own side.
  std::vector<Value> items = cloneItems(doc, std::vector<Value>(own.begin(), own.end()));
  Value guides = master["guides"].isArray() ? master["guides"] : Value::array();
  if (mode == MasterLeftMode::MirrorRight) {
    double width = doc.get({std::string("setup"), std::string("width")}).asNumber();
    for (Value& item : items)
      item = mirroredItem(item, width);
    guides = mirroredGuides(guides, width);
    mirrorStoryAlignment(doc, items);
  }
  doc.set(leftPath, Value::object({{"items", Value::array(std::move(items))}, {"guides", guides}}));
}

// Moves an item whose centre has left its page to the neighbour on that side and returns the ids
// that moved. Items inside groups are skipped, and a centre exactly on the page edge stays put.
std::vector<std::string> moveItemsAcrossSpread(Draft& doc, std::span<const std::string> ids) {
  std::vector<std::string> moved;
  const double width = doc.get({std::string("setup"), std::string("width")}).asNumber();
  for (const std::string& id : ids) {
    // Located anew for each id, because earlier moves shift list positions.
    std::optional<ItemLocation> location = locate(doc, id);
    if (!location || !location->ancestors.empty()) continue;
    Rect bounds = itemBounds(location->item);
    double cx = bounds.x + bounds.width / 2;
    const ContainerRef& container = location->container;
    std::optional<Path> target;
    double dx = 0;
    if (container.kind == ContainerKind::Page) {
      std::vector<std::size_t> spread = spreadOf(doc.current(), container.index);
      auto at = std::find(spread.begin(), spread.end(), container.index) - spread.begin();
      // Coordinates count from the item's own page, so changing pages needs a shift of one page
      // width to keep the visible place: a centre at -20 becomes 580 on a left neighbour 600 wide.
      if (cx < 0 && at > 0) {
        target = Path{std::string("pages"), spread[static_cast<std::size_t>(at - 1)]};
        dx = width;
      } else if (cx > width && static_cast<std::size_t>(at) + 1 < spread.size()) {
        target = Path{std::string("pages"), spread[static_cast<std::size_t>(at + 1)]};
        dx = -width;
      }
    } else if (container.master["left"].isObject()) {
      // A two-sided master acts as a spread with the left side before its own, so each side has
      // one direction to go.
      Path master = masterPath(container.index);
      if (container.side == MasterSideKind::Left && cx > width) {
        target = master;
        dx = -width;
      } else if (container.side == MasterSideKind::Own && cx < 0) {
        target = childPath(master, std::string("left"));
        dx = width;
      }
    }
    if (!target) continue;
    // The path is valid until the list changes, so the removal comes first; the item then lands at
    // the end of the target's list.
    doc.remove(location->path);
    doc.push(childPath(*target, std::string("items")), translated(location->item, dx, 0));
    moved.push_back(id);
  }
  return moved;
}

}  // namespace brisle::model
