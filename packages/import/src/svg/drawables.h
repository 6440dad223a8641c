#pragma once

// What the walk of an SVG tree produces: shapes, pictures and texts in the
// drawing's user space, each already carrying its resolved paint, before the
// drawing is measured and scaled into publication items.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "brisle/import/markup.h"
#include "brisle/model/asset_store.h"
#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::import::svg {

struct PathDrawable {
  std::string name;
  model::PathCommands commands;  // in user space
  model::Value fill;             // a Fill record
  model::Value strokeColor;      // a Color record, or null for no stroke
  double strokeWidth = 0;
  std::vector<double> dash;
  std::string cap = "butt";
  std::string join = "miter";
  std::string fillRule = "nonzero";
  double opacity = 1;
};

struct ImageDrawable {
  std::string name;
  model::Rect box;  // bounds of the transformed picture rectangle
  model::SharedBytes bytes;
  std::string mime;
  std::uint32_t pixelWidth = 0;
  std::uint32_t pixelHeight = 0;
  double opacity = 1;
  // The <image> element it came from; copies drawn by <use> share an asset.
  const MarkupNode* source = nullptr;
};

struct TextDrawable {
  std::string name;
  double x = 0;  // the anchor point in user space
  double y = 0;
  double fontSize = 16;
  std::string text;  // lines joined by U+000A
  std::string family;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  std::string anchor = "start";
  model::Value color;  // a Color record, or null
  bool rtl = false;
  std::string lang;
  double opacity = 1;
};

using Drawable = std::variant<PathDrawable, ImageDrawable, TextDrawable>;

}  // namespace brisle::import::svg
