#pragma once

// Turning the intermediate model of a Publisher file into a publication.
//
// The model still speaks Publisher: EMU already became points, but a text
// box names a Publisher story, a colour names a scheme slot, a fill may be
// a tiled texture and a line a triple stripe. The mapper decides how each
// of those is expressed in the publication, and reports every place where
// the answer is an approximation, so that the user sees what changed. It
// is defensive throughout: every number is clamped, a missing value takes
// its default and an object that cannot be mapped is skipped with a
// report, never the whole import.
//
// One thing cannot be decided before layout: where a picture that sits
// inside text ends up. The publication has no inline objects, so they are
// imported as floating items in the frame's corner and listed as inline
// objects; placeInlineObjects moves each to the line its anchor was laid
// out on once the publication can be laid out. Layout lives above this
// library, so it is handed in as a function that answers with the lines of
// every story.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brisle/import/frame.h"
#include "brisle/import/pub/pub_model.h"
#include "brisle/import/report.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/value.h"

namespace brisle::import {

// The publication made from a model. Each inline object is a record
// {storyId, para, offset, reserved, itemIds, width, height}: the story and
// the paragraph index and UTF-16 offset of the object's anchor, whether the
// paragraph holds nothing but objects, the items that show the object and
// their size in points.
struct PubMapping {
  model::Value doc;
  model::AssetStore assets;  // the bytes of every asset record of `doc`
  std::vector<InlineObject> inlineObjects;
};

// `fileName` names the publication when the file has no title of its own.
PubMapping mapPublication(const PubModel& model, ImportReportBuilder& report,
                          std::string_view fileName = {});

// What placement needs of a layout: the lines of each story's frames, in
// chain order, in the frame's own coordinates (points from the top-left of
// its unrotated box).
struct InlineLayoutLine {
  std::size_t para = 0;
  std::size_t start = 0;  // UTF-16 offsets in the paragraph
  std::size_t end = 0;
  double x = 0;  // the line's slot, indents included
  double width = 0;
  double top = 0;
  bool rtl = false;
  std::vector<std::pair<std::size_t, double>> carets;  // offset, x
};

struct InlineLayoutFrame {
  std::string frameId;
  std::vector<InlineLayoutLine> lines;
};

// Story id → its frames in chain order.
using InlineLayout = std::map<std::string, std::vector<InlineLayoutFrame>, std::less<>>;

// Lays the publication out; nothing (or an exception) when layout failed.
using InlineLayoutFunction = std::function<std::optional<InlineLayout>(const model::Value& doc)>;

inline constexpr std::size_t INLINE_PLACEMENT_MAX_LAYOUTS = 24;

struct InlinePlacement {
  std::vector<std::string> itemIds;
  std::optional<std::size_t> page;  // page index
  std::string status;               // "placed", "overset" or "unplaced"
};

struct InlinePlacementResult {
  model::Value doc;                         // a copy with the objects moved
  std::vector<InlinePlacement> placements;  // in the order of the objects given
};

// Moves every inline object to the line its anchor was laid out on, or to
// the bottom of its story's last frame when that text is overset. `layout`
// is called at most INLINE_PLACEMENT_MAX_LAYOUTS times.
InlinePlacementResult placeInlineObjects(const model::Value& doc,
                                         const std::vector<InlineObject>& inlineObjects,
                                         const InlineLayoutFunction& layout);

}  // namespace brisle::import
