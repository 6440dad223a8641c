#pragma once

// Helpers for the SVG importer's tests: a drawing wrapped in an <svg>
// element, and the items of a conversion by name.

#include <string>
#include <string_view>

#include "brisle/import/svg/svg_import.h"

namespace brisle::import::testing {

inline std::string svgDocument(std::string_view body, std::string_view attributes = "") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " +
         std::string(attributes) + ">" + std::string(body) + "</svg>";
}

// The only item, or the children of the group.
inline std::vector<model::Value> leafItems(const SvgConversion& conversion) {
  if (conversion.items.empty()) return {};
  const model::Value& top = conversion.items.front();
  if (top["type"].asStringView() != "group") return {top};
  std::vector<model::Value> children;
  for (const model::Value& child : top["children"].elements())
    children.push_back(child);
  return children;
}

inline bool hasWarning(const SvgConversion& conversion, std::string_view warning) {
  for (const std::string& w : conversion.warnings)
    if (w == warning) return true;
  return false;
}

}  // namespace brisle::import::testing
