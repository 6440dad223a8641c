#pragma once

// Small readers over the markup tree of WordprocessingML parts: attribute
// values, on/off properties and bounded integers. Word writes every value
// as a "w:val" attribute of a property element.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brisle/import/markup.h"

namespace brisle::import::docx {

// The element's "w:val", or null.
const std::string* wordValue(const MarkupNode& element);
// The "w:val" of the named child, or null.
const std::string* childValue(const MarkupNode* parent, std::string_view childName);

// A property element ("w:rPr", "w:pPr") with its first child of each name
// it is asked about found in one pass. A style's properties are applied to
// every run or paragraph of that style, so an element with very many
// children must not be scanned again each time.
class PropertyElement {
 public:
  PropertyElement(const MarkupNode& element, std::span<const std::string_view> names);
  // The first child of that name; null when absent or not among `names`.
  const MarkupNode* child(std::string_view name) const;

 private:
  std::vector<std::pair<std::string_view, const MarkupNode*>> children_;
};

// The "w:val" of the named child, or null.
const std::string* childValue(const PropertyElement& parent, std::string_view childName);

// An on/off property is on unless its value is "0", "false", "off" or "none".
bool isOn(const MarkupNode& element);

// A decimal integer of at most nine digits with an optional sign; nothing
// for anything else.
std::optional<long> parseSmallInteger(std::string_view text);

// Calls `visit` for every element child, in order.
template <typename Visit>
void forEachElement(const MarkupNode& parent, Visit&& visit) {
  for (const MarkupNode& child : parent.children) {
    if (child.isElement()) visit(child);
  }
}

}  // namespace brisle::import::docx
