/*
 * Looks up property values in the markup tree and interprets them. PropertyElement filters the
 * children of an element once at construction; later lookups search only its short list and return
 * pointers to nodes that the tree still owns.
 */
#include "docx/wordml.h"

namespace brisle::import::docx {

const std::string* wordValue(const MarkupNode& element) {
  return element.attr("w:val");
}

const std::string* childValue(const MarkupNode* parent, std::string_view childName) {
  if (!parent) return nullptr;
  const MarkupNode* child = parent->child(childName);
  return child ? wordValue(*child) : nullptr;
}

PropertyElement::PropertyElement(const MarkupNode& element,
                                 std::span<const std::string_view> names) {
  for (const MarkupNode& child : element.children) {
    // Skipping names already stored keeps the first of several duplicates and bounds the list by
    // the number of names asked for.
    if (!child.isElement() || this->child(child.name)) continue;
    for (const std::string_view name : names) {
      if (child.name == name) {
        // Stores the view from `names` and the address of the child, so both the name array and
        // the tree must outlive this object.
        children_.emplace_back(name, &child);
        break;
      }
    }
  }
}

const MarkupNode* PropertyElement::child(std::string_view name) const {
  for (const auto& [childName, node] : children_) {
    if (childName == name) return node;
  }
  return nullptr;
}

const std::string* childValue(const PropertyElement& parent, std::string_view childName) {
  const MarkupNode* child = parent.child(childName);
  return child ? wordValue(*child) : nullptr;
}

bool isOn(const MarkupNode& element) {
  const std::string* value = wordValue(element);
  // A bare element, such as "w:b" without a value, means on.
  if (!value) return true;
  return *value != "0" && *value != "false" && *value != "off" && *value != "none";
}

std::optional<long> parseSmallInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Nine digits reach at most 999999999, which fits a 32-bit long, so the loop cannot overflow. A
  // sign on its own is empty by now and is refused.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace brisle::import::docx
