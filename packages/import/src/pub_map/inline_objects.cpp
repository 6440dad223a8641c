// Objects inline in text. The publication has no inline objects, so the
// mapper imports each as floating items in the corner of its frame and
// lists it; after the first layout placeInlineObjects moves each object to
// the line its anchor was laid out on. Objects that sit alone in their
// paragraph ("reserved") get that paragraph's line height, so the text
// around them keeps its place; the others push text away with a jump wrap,
// which changes the flow, so the layout is made again after each of them.

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brisle/import/pub/pub_mapping.h"
#include "brisle/model/geometry.h"
#include "brisle/model/items.h"
#include "brisle/model/styles.h"
#include "brisle/model/text.h"
#include "map_context.h"

namespace brisle::import {

using model::Value;

namespace pubmap {
namespace {

// Carries an inline object in two phases joined by plain records. While stories are built,
// placeParagraphInlines finds each anchor's UTF-16 offset, maps the shape into floating items and,
// for frames on document pages, records story, paragraph, offset, size and item ids in the
// context. Later placeInlineObjects takes such records with the finished document, asks the layout
// callback for lines, and moves the items onto the page of the frame holding the anchor. The
// offsets link the phases, so mappedLength has to count text just as the mapped paragraph stores
// it. Failures stay with the single object and show up in its status.
constexpr double MAX_LINE_HEIGHT = 100000;

bool isFieldKind(std::string_view field) {
  return field == "pageNumber" || field == "pageCount" || field == "date";
}

// The run's length in the mapped paragraph, in UTF-16 units.
std::size_t mappedLength(const Value& run) {
  if (isFieldKind(run["field"].asStringView())) return 1;
  const std::string_view text = run["text"].asStringView();
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Field placeholders inside ordinary text add nothing to the length; counting them would shift
    // each later anchor in the paragraph.
    if (text.compare(i, model::FIELD_TEXT.size(), model::FIELD_TEXT) == 0) {
      i += model::FIELD_TEXT.size();
      continue;
    }
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      length += 1;
      i += 2;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the sequence length. Only four-byte sequences lie outside the
    // basic plane and need a surrogate pair, hence two units.
    const std::size_t size = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    length += size == 4 ? 2 : 1;
    i += size;
  }
  return length;
}

bool isInvisible(char32_t c) {
  return c == U' ' || c == U'\t' || c == model::NBSP || c == model::LINE_BREAK ||
         c == model::COLUMN_BREAK || c == model::FRAME_BREAK || c == model::FIELD ||
         c == model::SOFT_HYPHEN || c == U'\u200B' || c == U'\u3000';
}

// Decides whether an object shares its paragraph with something the reader can see. A run with a
// field counts as visible without looking at its text; otherwise the first code point that
// isInvisible does not list settles it. An empty paragraph has no visible text.
bool hasVisibleText(const Value& paragraph) {
  for (const Value& run : paragraph["runs"].elements()) {
    if (run.has("field")) return true;
    const std::string_view text = run["text"].asStringView();
    for (std::size_t i = 0; i < text.size();) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const std::size_t size = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      char32_t c = byte;
      // The lead byte's payload bits are joined with six bits from each following byte. The length
      // check keeps a sequence cut off at the end of the run from reading past the text.
      if (size > 1 && i + size <= text.size()) {
        c = byte & (size == 2 ? 0x1F : size == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < size; ++k)
          c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      }
      if (!isInvisible(c)) return true;
      i += size;
    }
  }
  return false;
}

// Ids of the items and of everything nested in their groups, so that a text frame inside a mapped
// group is found too.
std::vector<std::string> flatIds(const std::vector<Value>& items) {
  std::vector<std::string> ids;
  for (const Value& item : items) {
    for (const Value& each : model::flattenItems(Value::array({item})))
      ids.push_back(each["id"].asString());
  }
  return ids;
}

}  // namespace

// Anchors are collected first, then each shape is mapped, moved to the corner of the frame or
// table and recorded. The paragraph comes back unchanged unless it is reserved and at least one
// object with a height was placed. When both a frame and a table are given, the frame decides the
// container and the corner.
Value placeParagraphInlines(MapContext& context, const Value& source, Value mapped,
                            std::size_t paraIndex, const std::string& storyId,
                            const FrameRecord* frame, const TableRecord* table) {
  struct Anchor {
    std::string shapeId;
    std::size_t offset;
  };
  std::vector<Anchor> anchors;
  std::size_t offset = 0;
  for (const Value& run : source["runs"].elements()) {
    // An anchor takes up no text, so the offset does not advance: two objects side by side get the
    // same offset and are told apart only by their order.
    if (const Value& id = run["inlineShapeId"]; id.isString()) {
      anchors.push_back({id.asString(), offset});
      continue;
    }
    offset += mappedLength(run);
  }
  if (anchors.empty() || (frame == nullptr && table == nullptr)) return mapped;
  const bool reserved = !hasVisibleText(mapped);
  double tallest = 0;
  bool placedAny = false;
  for (const Anchor& anchor : anchors) {
    // The shape already has its items, and mapping it again would duplicate them; only the report
    // entry is made.
    if (context.mappedShapeIds.count(anchor.shapeId)) {
      context.approx("text.inline",
                     "Pictures and objects inline in text were imported as floating objects at the "
                     "place their text was laid out; they no longer move with the text.");
      continue;
    }
    const auto found = context.model.inlineShapes.find(anchor.shapeId);
    if (found == context.model.inlineShapes.end()) {
      context.dropped("text.inline.missing",
                      "An object inline in text could not be found and was removed.");
      continue;
    }
    context.approx("text.inline",
                   "Pictures and objects inline in text were imported as floating objects at the "
                   "place their text was laid out; they no longer move with the text.");
    const Target target = frame != nullptr
                              ? Target{frame->containerId, frame->chainKey, std::nullopt}
                              : Target{table->containerId, table->chainKey, std::nullopt};
    std::vector<Value> items;
    // An exception from one shape costs that object alone; the remaining anchors of the paragraph
    // are still handled.
    try {
      items = mapShape(context, found->second, target);
    } catch (const std::exception& error) {
      context.dropped("shape.error",
                      std::string("An object could not be imported (") + error.what() + ").");
      continue;
    }
    if (items.empty()) continue;
    std::vector<model::Rect> bounds;
    for (const Value& item : items)
      bounds.push_back(model::itemBounds(item));
    const model::Rect box = model::unionBounds(bounds);
    const double cornerX = frame != nullptr ? frame->innerX : table->x;
    const double cornerY = frame != nullptr ? frame->innerY : table->y;
    // One shift for the whole set keeps the items' positions relative to each other. With their
    // common box at (100, 50) and the corner at (72, 90), each moves by (-28, 40).
    const double dx = cornerX - box.x;
    const double dy = cornerY - box.y;
    std::vector<Value> itemIds;
    for (Value& item : items) {
      // Without a wrap the items waiting in the corner do not push text aside, so the first layout
      // shows the lines as they would be without them.
      item = shiftItem(item, dx, dy).with("wrap", Value::object({{"mode", "none"}, {"offset", 0}}));
      itemIds.push_back(item["id"]);
    }
    // Frames among the objects moved with them.
    const std::vector<std::string> moved = flatIds(items);
    for (FrameRecord& record : context.frames) {
      // Mapping the shape may have added frame records whose inner corner was taken before the
      // shift. Unbuilt ones still need that corner for their own inline objects, so it has to
      // follow the frame.
      if (!record.built && std::find(moved.begin(), moved.end(), record.frameId) != moved.end()) {
        record.innerX += dx;
        record.innerY += dy;
      }
    }
    auto& extra = context.extraItems[target.containerId];
    extra.insert(extra.end(), items.begin(), items.end());
    // Objects in table cells or in frames off the document pages get no record and therefore stay
    // in the corner.
    if (frame != nullptr && frame->onPage) {
      context.inlineObjects.push_back(Value::object({{"storyId", storyId},
                                                     {"para", paraIndex},
                                                     {"offset", anchor.offset},
                                                     {"reserved", reserved},
                                                     {"itemIds", Value::array(std::move(itemIds))},
                                                     {"width", box.width},
                                                     {"height", box.height}}));
    }
    tallest = std::max(tallest, box.height);
    placedAny = true;
  }
  // The empty line must be as high as the tallest object to hold its place: objects 40 and 65 high
  // give an exact spacing of 65. A height of zero is left out, since it would collapse the line.
  if (reserved && placedAny && tallest > 0) {
    mapped = mapped.with(
        "props",
        mapped["props"].with(
            "lineSpacing",
            Value::object({{"mode", "exact"}, {"value", std::min(tallest, MAX_LINE_HEIGHT)}})));
  }
  return mapped;
}

}  // namespace pubmap

namespace {

// One object still to be placed, with its record's numbers already checked. The list gets sorted,
// so `input` is the way back to the caller's placement.
struct Pending {
  std::size_t input = 0;  // index in the caller's list
  std::string storyId;
  std::size_t para = 0;
  std::size_t offset = 0;
  bool reserved = false;
  std::vector<std::string> itemIds;
  double width = 0;
  double height = 0;
};

std::optional<std::size_t> pageOfItem(const Value& doc, const std::string& id) {
  const std::ptrdiff_t index = model::pageIndexOfItem(doc, id);
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// Takes the top-level items with the given ids out of every page.
std::vector<Value> takeItems(Value& doc, const std::vector<std::string>& ids) {
  std::vector<Value> taken;
  Value pages = doc["pages"];
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const Value& items = pages[p]["items"];
    std::vector<Value> kept;
    bool changed = false;
    for (const Value& item : items.elements()) {
      if (std::find(ids.begin(), ids.end(), item["id"].asString()) != ids.end()) {
        taken.push_back(item);
        changed = true;
      } else {
        kept.push_back(item);
      }
    }
    if (changed)
      pages = pages.withElement(p, pages[p].with("items", Value::array(std::move(kept))));
  }
  doc = doc.with("pages", pages);
  // Keep the caller's order of ids.
  std::stable_sort(taken.begin(), taken.end(), [&](const Value& a, const Value& b) {
    return std::find(ids.begin(), ids.end(), a["id"].asString()) <
           std::find(ids.begin(), ids.end(), b["id"].asString());
  });
  return taken;
}

// Start, end and both justified kinds depend on the text direction, left and right do not. Centre
// answers false and has to be handled by the caller first.
bool alignsRight(std::string_view align, bool rtl) {
  if (align == "right") return true;
  if (align == "end") return !rtl;
  if (align == "start" || align == "justify" || align == "justifyAll") return rtl;
  return false;
}

std::string_view alignName(model::TextAlign align) {
  switch (align) {
    case model::TextAlign::Start:
      return "start";
    case model::TextAlign::End:
      return "end";
    case model::TextAlign::Left:
      return "left";
    case model::TextAlign::Right:
      return "right";
    case model::TextAlign::Center:
      return "center";
    case model::TextAlign::Justify:
      return "justify";
    case model::TextAlign::JustifyAll:
      return "justifyAll";
  }
  return "start";
}

}  // namespace

// Works on a copy of the document and returns it with one placement per object, in the caller's
// order. An object starts as "unplaced" and becomes "placed" when its line is found, or "overset"
// when it goes to the bottom of the story's last frame.
InlinePlacementResult placeInlineObjects(const Value& doc, const std::vector<InlineObject>& objects,
                                         const InlineLayoutFunction& layout) {
  InlinePlacementResult result;
  result.doc = doc;
  result.placements.resize(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    for (const Value& id : objects[i]["itemIds"].elements())
      if (id.isString()) result.placements[i].itemIds.push_back(id.asString());
    result.placements[i].status = "unplaced";
  }

  std::vector<Pending> pending;
  const Value& stories = doc["stories"];
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Value& object = objects[i];
    Pending p;
    p.input = i;
    p.storyId = object["storyId"].asString();
    p.itemIds = result.placements[i].itemIds;
    if (p.itemIds.empty() || !stories.has(p.storyId)) continue;
    // Negative numbers become 0 before the cast, because converting a negative double to an
    // unsigned type is undefined.
    p.para = static_cast<std::size_t>(std::max(0.0, object["para"].asNumber()));
    p.offset = static_cast<std::size_t>(std::max(0.0, object["offset"].asNumber()));
    p.reserved = object["reserved"].asBool();
    p.width = pubmap::extent(object["width"].asNumber());
    p.height = pubmap::extent(object["height"].asNumber());
    pending.push_back(std::move(p));
  }
  // Reserved objects come first because moving them leaves the flow alone, so they can share one
  // layout. The others follow in text order within their story, since each one moves the text
  // after it. The stable sort keeps the input order for objects with equal offsets.
  std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
    if (a.reserved != b.reserved) return a.reserved;
    if (a.storyId != b.storyId) return a.storyId < b.storyId;
    if (a.para != b.para) return a.para < b.para;
    return a.offset < b.offset;
  });

  if (pending.empty()) return result;  // every object unplaced, on no page

  Value work = doc;
  std::size_t layouts = 0;
  std::optional<InlineLayout> current;
  bool stale = true;
  // Lays out `work` again while the budget lasts. Once it is used up, the last layout stays in use
  // although it is stale. A layout that throws or returns nothing leaves `stale` set, so the next
  // object tries again.
  auto relayout = [&]() {
    if (layouts >= INLINE_PLACEMENT_MAX_LAYOUTS) return;
    ++layouts;
    try {
      current = layout ? layout(work) : std::nullopt;
    } catch (const std::exception&) {
      current.reset();
    }
    stale = !current.has_value();
  };

  for (std::size_t k = 0; k < pending.size(); ++k) {
    const Pending& object = pending[k];
    InlinePlacement& placement = result.placements[object.input];
    // Layouts are made only when an object needs one. Two reserved and three flowing objects take
    // three: the first serves both reserved ones and the first flowing one.
    if (stale) relayout();
    try {
      // Exceptions in this block end the attempt for this object only. The checks for a layout, a
      // frame and a page come before takeItems, so when they fail the items are still where they
      // were.
      if (!current) throw std::runtime_error("no layout");
      // The line of the anchor.
      const InlineLayoutLine* line = nullptr;
      std::string frameId;
      const auto story = current->find(object.storyId);
      if (story != current->end()) {
        bool stop = false;
        for (const InlineLayoutFrame& frame : story->second) {
          for (const InlineLayoutLine& candidate : frame.lines) {
            if (candidate.para != object.para || candidate.start > object.offset) continue;
            line = &candidate;
            frameId = frame.frameId;
            if (object.offset < candidate.end) {
              stop = true;
              break;
            }
          }
          if (stop) break;
        }
      }
      double x = 0;
      double y = 0;
      bool placed = false;
      if (line != nullptr && !model::getItem(work, frameId).isNull()) {
        placed = true;
        y = line->top;
        // Reserved objects of a paragraph stand side by side as one row, aligned as the paragraph
        // is. On a line at x 10, 200 wide and centred, widths 30 and 50 make a row of 80 starting
        // at 70, with the second object at 100.
        if (object.reserved) {
          double before = 0;
          double row = 0;
          for (const Pending& other : pending) {
            if (!other.reserved || other.storyId != object.storyId || other.para != object.para)
              continue;
            row += other.width;
            // Comparing addresses works because `pending` is sorted by offset and no longer
            // changes: a lower address means earlier in the text.
            if (&other < &object) before += other.width;
          }
          const Value& paragraph = work["stories"][object.storyId]["paragraphs"][object.para];
          const std::string_view align =
              alignName(model::resolveParagraphProps(work, paragraph).align);
          double start = line->x;
          if (align == "center") {
            start = line->x + (line->width - row) / 2;
          } else if (alignsRight(align, line->rtl)) {
            start = line->x + line->width - row;
          }
          x = start + before;
        } else {
          // The caret at the anchor's offset gives the position; the start of the line serves when
          // no caret has that offset.
          x = line->x;
          for (const auto& [offset, caretX] : line->carets) {
            if (offset == object.offset) {
              x = caretX;
              break;
            }
          }
        }
      } else {
        // Overset: the bottom of the story's last frame.
        frameId.clear();
        for (const Value& id : work["stories"][object.storyId]["frameIds"].elements()) {
          if (!model::getItem(work, id.asStringView()).isNull()) frameId = id.asString();
        }
        if (frameId.empty()) throw std::runtime_error("no frame");
        const Value frame = model::getItem(work, frameId);
        const Value& insets = frame["insets"];
        x = insets["left"].asNumber(4);
        // Sits on the bottom inset but never above the top one. In a frame 200 high with insets of
        // 4, an object 50 high goes to 146 and one 300 high to 4.
        y = std::max(insets["top"].asNumber(4),
                     frame["height"].asNumber() - insets["bottom"].asNumber(4) - object.height);
      }
      const Value frame = model::getItem(work, frameId);
      const auto page = pageOfItem(work, frameId);
      if (!page) throw std::runtime_error("frame not on a page");
      const model::Rect box = model::itemBox(frame);
      const double rotation = pubmap::normalizeAngle(frame["rotation"].asNumber());
      // x and y are measured in the unturned frame, so the object's centre is turned about the
      // frame's centre. For a 200 × 100 frame at (100, 100) turned by 180 degrees, a 20 × 20
      // object at (0, 0) has its centre at (-90, -40) from the middle, which turns to (90, 40) and
      // puts its corner at (280, 180).
      const model::Point local{x + object.width / 2 - box.width / 2,
                               y + object.height / 2 - box.height / 2};
      const model::Point turned = model::applyToPoint(model::rotation(rotation), local);
      const double cornerX = box.x + box.width / 2 + turned.x - object.width / 2;
      const double cornerY = box.y + box.height / 2 + turned.y - object.height / 2;

      std::vector<Value> items = takeItems(work, object.itemIds);
      if (items.empty()) throw std::runtime_error("items missing");
      std::vector<model::Rect> bounds;
      for (const Value& item : items)
        bounds.push_back(model::itemBounds(item));
      const model::Rect itemsBox = model::unionBounds(bounds);
      for (Value& item : items) {
        item = pubmap::shiftItem(item, cornerX - itemsBox.x, cornerY - itemsBox.y);
        if (rotation != 0) {
          const model::Rect own = model::itemBox(item);
          // A group hands the turn on to its children through transformItem. Other items just add
          // the angle, wrapped at 360: 300 + 90 becomes 30.
          if (item["type"].asStringView() == "group") {
            item = pubmap::transformItem(item, own.x + own.width / 2, own.y + own.height / 2,
                                         rotation, false, false);
          } else {
            item = item.with("rotation",
                             pubmap::normalizeAngle(item["rotation"].asNumber() + rotation));
          }
        }
        // Only an object standing in flowing text pushes it away. Reserved objects already have
        // their line height, and overset ones have no line to clear.
        if (placed && !object.reserved)
          item = item.with("wrap", Value::object({{"mode", "jump"}, {"offset", 0}}));
      }
      // Pages are read again after takeItems, or the old copies of the items would come back.
      // Appending puts the objects after the page's other items, on the frame's page even if they
      // waited on another.
      Value pages = work["pages"];
      Value target = pages[*page];
      Value list = target["items"];
      for (Value& item : items)
        list = list.pushed(std::move(item));
      work = work.with("pages", pages.withElement(*page, target.with("items", list)));
      placement.page = page;
      placement.status = placed ? "placed" : "overset";
      // The new wrap moves the text, so the known lines no longer hold for the next object.
      if (placed && !object.reserved) stale = true;
    } catch (const std::exception&) {
      placement.status = "unplaced";
      if (!placement.itemIds.empty()) placement.page = pageOfItem(work, placement.itemIds.front());
    }
  }
  // Objects that never entered `pending`, because their story is unknown, have no page yet; it is
  // looked up in the final document, as are the pages of failed ones.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (result.placements[i].status == "unplaced" && !result.placements[i].itemIds.empty())
      result.placements[i].page = pageOfItem(work, result.placements[i].itemIds.front());
  }
  result.doc = work;
  return result;
}

}  // namespace brisle::import
