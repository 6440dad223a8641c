/*
 * Changes page size, orientation and binding in the document setup and, on request, scales the
 * content to the new size. setPageSetup writes the fields and, for ContentScaling::Scale, passes
 * the ratios of new to old size to scaleContent. That walks pages and masters, including their
 * left sides, and then scales font sizes in stories and styles. Geometry takes separate horizontal
 * and vertical factors, while text takes the smaller of the two.
 */
#include <algorithm>

#include "brisle/model/items.h"
#include "brisle/model/page_setup_ops.h"
#include "brisle/model/page_sizes.h"
#include "brisle/model/schema.h"
#include "operations/operation_support.h"

namespace brisle::model {

using namespace operations;

namespace {

const Path SETUP = {std::string("setup")};

Value scaledBox(const Value& box, double sx, double sy) {
  return box.with("x", box["x"].asNumber() * sx)
      .with("y", box["y"].asNumber() * sy)
      .with("width", box["width"].asNumber() * sx)
      .with("height", box["height"].asNumber() * sy);
}

Value scaledTracks(const Value& tracks, std::string_view key, double factor) {
  std::vector<Value> next;
  for (const Value& track : tracks.elements())
    next.push_back(track.with(key, track[key].asNumber() * factor));
  return Value::array(std::move(next));
}

// A picture's content box and a table's tracks are stored apart from the item's box, so they need
// the same factors or they would no longer fit it.
Value scaledItem(const Value& item, double sx, double sy) {
  Value next = scaledBox(item, sx, sy);
  if (isItemType(item, ItemType::Image) && item["content"].isObject())
    next = next.with("content", scaledBox(item["content"], sx, sy));
  if (isItemType(item, ItemType::Table)) {
    next = next.with("rows", scaledTracks(item["rows"], "height", sy))
               .with("cols", scaledTracks(item["cols"], "width", sx));
  }
  if (!isGroup(item)) return next;
  // Children are scaled recursively and the group's bounds are recomputed from them.
  std::vector<Value> children;
  for (const Value& child : item["children"].elements())
    children.push_back(scaledItem(child, sx, sy));
  return withGroupBounds(next.with("children", Value::array(std::move(children))));
}

Value scaledItems(const Value& items, double sx, double sy) {
  std::vector<Value> next;
  for (const Value& item : items.elements())
    next.push_back(scaledItem(item, sx, sy));
  return Value::array(std::move(next));
}

Value scaledGuides(const Value& guides, double sx, double sy) {
  std::vector<Value> next;
  for (const Value& guide : guides.elements()) {
    // An x guide marks a horizontal position and so follows sx: with sx 0.5, 200 becomes 100.
    double factor = guide["axis"].asStringView() == "x" ? sx : sy;
    next.push_back(guide.with("position", guide["position"].asNumber() * factor));
  }
  return Value::array(std::move(next));
}

void scaleContainer(Draft& doc, const Path& path, double sx, double sy) {
  Value record = doc.get(path);
  if (!record.isObject()) return;
  doc.set(path, record.with("items", scaledItems(record["items"], sx, sy))
                    .with("guides", scaledGuides(record["guides"], sx, sy)));
}

// A partial character record with its font size scaled, when it has one.
Value scaledChar(const Value& props, double factor) {
  // Without its own size the record stays as it is, so that it goes on taking the size from
  // elsewhere instead of gaining an override.
  const Value* size = props.find("fontSize");
  if (!size || !size->isNumber()) return props;
  return props.with("fontSize", size->asNumber() * factor);
}

Value scaledStory(const Value& story, double factor) {
  std::vector<Value> paragraphs;
  for (const Value& paragraph : story["paragraphs"].elements()) {
    std::vector<Value> runs;
    for (const Value& run : paragraph["runs"].elements())
      runs.push_back(run.with("props", scaledChar(run["props"], factor)));
    paragraphs.push_back(paragraph.with("runs", Value::array(std::move(runs))));
  }
  return story.with("paragraphs", Value::array(std::move(paragraphs)));
}

// Stories and the styles they use, whose `char` records carry font sizes.
void scaleText(Draft& doc, double factor) {
  for (const char* table : {"stories", "paragraphStyles", "characterStyles"}) {
    Value records = doc.get(keyPath(table));
    if (!records.isObject()) continue;
    ObjectBuilder next(records);
    for (const Member& member : records.members()) {
      const Value& record = member.value;
      // Compared as a string_view, since comparing two char pointers would test addresses. Stories
      // hold sizes in their runs, styles in a single char record.
      next.set(member.key, table == std::string_view("stories")
                               ? scaledStory(record, factor)
                               : record.with("char", scaledChar(record["char"], factor)));
    }
    doc.set(keyPath(table), std::move(next).build());
  }
}

}  // namespace

void scaleContent(Draft& doc, double sx, double sy) {
  // Written as a negation so that NaN is rejected along with zero and negative factors.
  if (!(sx > 0) || !(sy > 0)) return;
  for (const char* list : {"pages", "masters"}) {
    std::size_t count = doc.size(keyPath(list));
    for (std::size_t i = 0; i < count; ++i) {
      Path path = {std::string(list), i};
      scaleContainer(doc, path, sx, sy);
      // The call above rewrites the record with its left side unscaled, so that side gets its own
      // pass.
      if (doc.get(childPath(path, std::string("left"))).isObject())
        scaleContainer(doc, childPath(path, std::string("left")), sx, sy);
    }
  }
  // The smaller factor keeps text from outgrowing the tighter direction: with 0.5 and 0.8, size 12
  // becomes 6.
  scaleText(doc, std::min(sx, sy));
}

// Merges the given fields one level deep: a partial containing margins replaces the whole margins
// value, and fields not named are kept.
void setPageSetup(Draft& doc, const Value& partial, ContentScaling scaling) {
  Value setup = doc.get(SETUP);
  Value next = setup;
  for (const Member& member : partial.members())
    next = next.with(member.key, member.value);
  doc.set(SETUP, next);
  if (scaling != ContentScaling::Scale) return;
  double oldWidth = setup["width"].asNumber();
  double oldHeight = setup["height"].asNumber();
  double newWidth = next["width"].asNumber();
  double newHeight = next["height"].asNumber();
  // The old size is a divisor below, so it must be positive; an unchanged size needs no scaling.
  if (oldWidth <= 0 || oldHeight <= 0 || (oldWidth == newWidth && oldHeight == newHeight)) return;
  scaleContent(doc, newWidth / oldWidth, newHeight / oldHeight);
}

void setOrientation(Draft& doc, std::string_view orientation) {
  Value setup = doc.get(SETUP);
  Size size = withOrientation({setup["width"].asNumber(), setup["height"].asNumber()}, orientation);
  setPageSetup(doc, Value::object({{"width", size.width}, {"height", size.height}}));
}

// An empty edge keeps the stored one. Binding "none" clears the booklet record, and other bindings
// turn facing pages on. A caller that wants new booklet data must write it afterwards, as
// convertToBooklet does.
void setBinding(Draft& doc, std::string_view binding, std::string_view edge) {
  Value setup = doc.get(SETUP).with("binding", binding);
  if (!edge.empty()) setup = setup.with("bindingEdge", edge);
  setup = binding == "none" ? setup.with("booklet", Value()) : setup.with("facingPages", true);
  doc.set(SETUP, setup);
}

}  // namespace brisle::model
