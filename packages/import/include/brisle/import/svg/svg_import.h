#pragma once

// SVG drawings as editable publication items. Every drawable shape becomes
// a Shape with a free path outline, every embedded raster picture a picture
// frame and every text element a text frame with its own story; several
// items are grouped. Nothing is rasterised: the converter walks the tree
// with its own style cascade and matrices, flattens everything into absolute
// path commands in SVG user space, measures the result and only then scales
// it from SVG pixels to points.
//
// What the publication cannot represent (clipping, masks, filters,
// patterns, off-centre radial gradients, rotated text) is approximated or
// dropped, each kind of loss with one warning. The converter never throws on
// bad input, and the work one file can cause is bounded: element visits
// (including <use> copies), <use> nesting, path commands, text and embedded
// picture bytes all have ceilings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/import/frame.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::import {

// One SVG pixel in points.
inline constexpr double SVG_PIXEL = 0.75;
// The reason a drawing without items is refused; it comes first among the
// conversion's warnings, ahead of what was skipped on the way.
inline constexpr std::string_view SVG_NOTHING_DRAWABLE = "The SVG contains nothing drawable.";

struct SvgImportOptions {
  // Limits of the drawing's size in points; it is shrunk to fit them and
  // never enlarged unless `upscale`.
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  bool upscale = false;
  double x = 0;  // top-left corner of the drawing, in points
  double y = 0;
  std::string name;  // of the item or group; empty keeps the item's own
};

struct SvgAsset {
  model::Value meta;  // the Asset record
  model::SharedBytes bytes;
};

struct SvgConversion {
  std::vector<model::Value> items;  // nothing, one item, or one group
  double width = 0;                 // the drawing's size in points, before any fitting
  double height = 0;
  // The drawing's own canvas (its width and height) and where the top-left
  // corner of what was drawn lies on it, in points before any fitting.
  model::Size canvas;
  model::Point drawnOrigin;
  std::vector<std::string> warnings;  // each message once
  std::vector<model::Value> stories;  // of the created text frames
  std::vector<SvgAsset> assets;
};

SvgConversion importSvg(std::string_view svgText, const SvgImportOptions& options = {});

// The "import.svg" item importer: converts the file fitted into the active
// margin box, centres it on the drop point (or the page centre) and inserts
// it in one transaction "Insert SVG". Warnings start with the file name. A
// drawing with no items gives no item id and its warnings.
ItemImportResult placeSvg(ImportEditor& editor, ByteView bytes, const std::string& fileName,
                          std::optional<model::Point> point = std::nullopt);

// A copy of the item moved by (dx, dy); a group's children move with it.
model::Value offsetItem(const model::Value& item, double dx, double dy);

}  // namespace brisle::import
