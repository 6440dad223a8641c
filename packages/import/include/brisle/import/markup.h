#pragma once

// Tolerant readers for the markup that importers meet: XML parts of Office
// documents, SVG, and HTML from files and clipboards. Neither reader ever
// fails. `parseXml` scans the text once, builds a tree of elements and text,
// and repairs what it meets on the way (unmatched end tags, unclosed
// elements, HTML's implied end tags); nesting is capped so that hostile
// input cannot make the tree, or anything that walks it, arbitrarily deep.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::import {

// Elements nested deeper than this are added to the innermost open element
// that is allowed, but not entered.
inline constexpr std::size_t MAX_OPEN_ELEMENTS = 256;
inline constexpr std::string_view MARKUP_ROOT_NAME = "#root";

struct MarkupNode {
  enum class Kind { Element, Text };
  Kind kind = Kind::Element;
  std::string name;  // elements; keeps a namespace prefix ("w:p")
  std::vector<std::pair<std::string, std::string>> attrs;  // decoded values, document order
  std::vector<MarkupNode> children;                        // elements
  std::string text;                                        // text nodes (UTF-8)

  bool isElement() const { return kind == Kind::Element; }
  bool isText() const { return kind == Kind::Text; }
  // The first attribute of that name, or nothing.
  const std::string* attr(std::string_view attrName) const;
  // The first child element of that name, or null.
  const MarkupNode* child(std::string_view childName) const;
  // All text below this node, in document order.
  std::string textContent() const;
};

struct MarkupOptions {
  // Lower-cases names and applies HTML's void, raw-text and implied-end rules.
  bool html = false;
};

// The tree under an element named "#root".
MarkupNode parseXml(std::string_view text, const MarkupOptions& options = {});

// Character references and the named entities the readers know; "&" that
// starts nothing known stays as written.
std::string decodeEntities(std::string_view text);

// A CSS colour: components 0..1.
struct CssRgba {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;
  friend bool operator==(const CssRgba&, const CssRgba&) = default;
};

struct CurrentColor {
  friend bool operator==(const CurrentColor&, const CurrentColor&) = default;
};

// Nothing (absent, "none", unreadable), the current colour, or a colour.
using CssColor = std::variant<std::monostate, CurrentColor, CssRgba>;

// Hex (3, 4, 6 or 8 digits, or six bare digits), the CSS colour names plus
// "darkyellow", rgb()/rgba() and hsl()/hsla().
CssColor parseCssColor(std::string_view text);

// {space "rgb", r, g, b} rounded to 4 decimals, with `a` (alpha × opacity)
// only when below 1.
model::Value cssColorToValue(const CssRgba& color, double opacity = 1);

}  // namespace brisle::import
