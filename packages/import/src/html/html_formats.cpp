/*
 * Turns HTML elements and CSS character declarations into properties on a run format.
 * applyElementFormat adds what a tag implies, and applyDeclarations then lays the style
 * declarations over that result, using the inherited format to decide whether a reset to normal
 * has to be spelled out. Both leave their inputs untouched and return a new RunFormat. Font names
 * and sizes from either route end up as built-in family names and point values. A value that
 * cannot be read generally leaves the property as it was.
 */
#include "html/html_formats.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "brisle/model/defaults.h"
#include "markup/css_number.h"

namespace brisle::import {
namespace {

// Point sizes for the `size` attribute of `font`, where size 1 is at index 0 and size 7 at index
// 6.
constexpr double FONT_ELEMENT_SIZES[] = {7.5, 10, 12, 13.5, 18, 24, 36};

// Folds ASCII letters only and does not depend on the locale, so bytes of multi-byte characters
// pass through unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Returns a view into the caller's buffer, so the result must not outlive the text passed in.
std::string_view trim(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

double round2(double value) {
  return std::round(value * 100) / 100;
}

// A colour for `color` and `highlight`: nothing for currentColor and for
// what does not read.
std::optional<CssRgba> plainColor(std::string_view text) {
  const CssColor color = parseCssColor(text);
  if (const auto* rgba = std::get_if<CssRgba>(&color)) return *rgba;
  return std::nullopt;
}

// Tells an explicitly set property from one that merely falls back to a default, which is what the
// resets in applyDeclarations depend on.
bool hasOwnProp(const RunFormat& format, std::string_view name) {
  return format.props.has(name);
}

}  // namespace

// Gives an empty string for an empty list or an empty first entry; callers test for that and then
// keep the font they have.
std::string fontFamilyFromCss(std::string_view list) {
  std::string_view first = trim(list.substr(0, list.find(',')));
  if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') &&
      first.back() == first.front()) {
    // Trimmed again because there may be blanks inside the quotes as well as around them.
    first = trim(first.substr(1, first.size() - 2));
  }
  // The lower-cased copy serves only to match generic names; any other family is returned in its
  // original case.
  const std::string name = lower(first);
  if (name == "serif") return std::string(model::FONT_SERIF);
  if (name == "sans-serif" || name == "system-ui" || name == "-apple-system")
    return std::string(model::FONT_SANS);
  if (name == "monospace") return std::string(model::FONT_MONOSPACE);
  return std::string(first);
}

// Tries the keywords first, then a number with a unit. Relative forms scale `current`: with a
// current size of 10, "120%" gives 12 and "1.5em" gives 15. Absolute units are converted to
// points, so "16px" gives 12.
std::optional<double> fontSizeFromCss(std::string_view value, double current) {
  const std::string text = lower(trim(value));
  struct Keyword {
    std::string_view name;
    double size;
  };
  static constexpr Keyword KEYWORDS[] = {{"xx-small", 7},  {"x-small", 7.5}, {"small", 10},
                                         {"medium", 12},   {"large", 13.5},  {"x-large", 18},
                                         {"xx-large", 24}, {"xxx-large", 36}};
  std::optional<double> size;
  for (const Keyword& keyword : KEYWORDS) {
    if (text == keyword.name) size = keyword.size;
  }
  if (text == "larger") size = current * 1.2;
  if (text == "smaller") size = current / 1.2;
  if (!size) {
    const auto number = readCssNumber(text);
    if (!number) return std::nullopt;
    // What follows the number must match a unit exactly. A blank between number and unit, or an
    // unknown unit, makes the whole value unreadable.
    const std::string_view unit = std::string_view(text).substr(number->length);
    const double v = number->value;
    if (unit == "pt") {
      size = v;
    } else if (unit == "px" || unit.empty()) {
      // One px is three quarters of a point, and a number without a unit is taken as px.
      size = v * 0.75;
    } else if (unit == "em") {
      size = v * current;
    } else if (unit == "rem") {
      // Uses a fixed root size of 12 pt, the same as "medium", whatever `current` or the
      // document's base size is.
      size = v * 12;
    } else if (unit == "%") {
      size = v / 100 * current;
    } else if (unit == "pc") {
      size = v * 12;
    } else if (unit == "mm") {
      size = v * 72 / 25.4;
    } else if (unit == "cm") {
      size = v * 72 / 2.54;
    } else if (unit == "in") {
      size = v * 72;
    } else {
      return std::nullopt;
    }
  }
  const double rounded = round2(*size);
  // Tested after rounding, so a tiny size such as 0.004 that rounds to 0 is refused too. The
  // negated comparison also catches NaN, which `rounded <= 0` would let through.
  if (!(rounded > 0) || !std::isfinite(rounded)) return std::nullopt;
  return rounded;
}

// Lets relative sizes work on runs that carry no size of their own; a `fontSize` that is not a
// number also falls back to the base size.
double currentFontSize(const RunFormat& format, double baseFontSize) {
  const model::Value& size = format.props["fontSize"];
  return size.isNumber() ? size.asNumber() : baseFontSize;
}

// Matches the element name exactly as stored, so names must already be in lower case. The first
// matching branch returns, and an element without a branch gives back the format unchanged.
RunFormat applyElementFormat(const MarkupNode& element, const RunFormat& format,
                             double baseFontSize) {
  const std::string& name = element.name;
  if (name == "b" || name == "strong") return format.withProp("fontWeight", 700);
  if (name == "i" || name == "em" || name == "cite" || name == "dfn" || name == "var" ||
      name == "address") {
    return format.withProp("fontStyle", "italic");
  }
  if (name == "u" || name == "ins") return format.withProp("underline", true);
  if (name == "s" || name == "strike" || name == "del")
    return format.withProp("strikethrough", true);
  if (name == "sup") return format.withProp("position", "superscript");
  if (name == "sub") return format.withProp("position", "subscript");
  if (name == "code" || name == "kbd" || name == "samp" || name == "tt" || name == "pre") {
    // Code is expressed through a character style, not through single properties, so the copy has
    // its `styleId` replaced and keeps its properties.
    RunFormat code = format;
    code.styleId = "cs_code";
    return code;
  }
  if (name == "mark") return format.withProp("highlight", cssColorToValue(CssRgba{1, 1, 0, 1}));
  if (name == "small") {
    // Scales the size in effect, so nesting accumulates: from 12 pt, one `small` gives 9.96 and a
    // second one inside it about 8.27.
    return format.withProp("fontSize", currentFontSize(format, baseFontSize) * 0.83);
  }
  if (name == "big")
    return format.withProp("fontSize", currentFontSize(format, baseFontSize) * 1.2);
  if (name == "a") {
    const std::string* href = element.attr("href");
    if (!href) return format;
    const std::string target = lower(*href);
    // Fragment and script targets do not become links; the text keeps the format it had. The
    // scheme is compared in lower case, while the link stores `href` as written.
    if (href->starts_with('#') || target.starts_with("javascript:")) return format;
    RunFormat linked = format;
    linked.link = *href;
    return linked;
  }
  if (name == "font") {
    // The three attributes are independent: each is applied when it can be read, and one that
    // cannot be read does not stop the others.
    RunFormat font = format;
    if (const std::string* color = element.attr("color")) {
      if (auto rgba = plainColor(*color)) font = font.withProp("color", cssColorToValue(*rgba));
    }
    if (const std::string* face = element.attr("face")) {
      const std::string family = fontFamilyFromCss(*face);
      if (!family.empty()) font = font.withProp("fontFamily", family);
    }
    if (const std::string* sizeText = element.attr("size")) {
      const std::string_view trimmed = trim(*sizeText);
      if (auto value = parseCssNumber(trimmed)) {
        // A sign makes the size relative to 3: "+1" becomes 4 and selects 13.5 pt, "-1" becomes 2
        // and selects 10 pt. Without a sign the number is the size itself.
        const bool signedValue = trimmed.starts_with('+') || trimmed.starts_with('-');
        const double size = signedValue ? 3 + *value : *value;
        // Keeps the index from going below zero: "-3" yields 0 and is ignored. Large values are
        // capped at 7, and fractions are cut off, so 2.7 selects the entry for size 2.
        if (size >= 1) {
          const auto index = static_cast<std::size_t>(std::min(size, 7.0)) - 1;
          font = font.withProp("fontSize", FONT_ELEMENT_SIZES[index]);
        }
      }
    }
    return font;
  }
  return format;
}

// Works through the properties in a fixed order on `result`, so later steps see earlier ones.
// `format` is the starting point, while `parent` is consulted only to decide how a return to
// normal is written.
RunFormat applyDeclarations(const MarkupNode& element, const Declarations& declarations,
                            const RunFormat& format, const RunFormat& parent, double baseFontSize) {
  RunFormat result = format;
  if (const std::string* value = findDeclaration(declarations, "font-weight")) {
    const std::string weight = lower(trim(*value));
    // Starting from the weight in effect means that an unreadable value writes the same weight
    // back.
    double current = result.props["fontWeight"].asNumber(400);
    if (weight == "bold" || weight == "bolder") {
      current = 700;
    } else if (weight == "normal" || weight == "lighter") {
      current = 400;
    } else if (auto number = parseCssNumber(weight)) {
      // Numeric weights are held between 100 and 900, so 1000 becomes 900.
      current = std::clamp(*number, 100.0, 900.0);
    }
    // Normal weight is written as 400 only when the parent sets a weight that must be overridden;
    // otherwise null is passed. A `b` with `font-weight: normal` thus gets null in plain text but
    // 400 inside bold text.
    result = current == 400 && !hasOwnProp(parent, "fontWeight")
                 ? result.withProp("fontWeight", nullptr)
                 : result.withProp("fontWeight", current);
  }
  if (const std::string* value = findDeclaration(declarations, "font-style")) {
    const std::string style = lower(*value);
    // Searches within the value, so "oblique 10deg" counts as italic. Anything without either word
    // is handled as normal.
    const bool italic = contains(style, "italic") || contains(style, "oblique");
    if (italic) {
      result = result.withProp("fontStyle", "italic");
    } else {
      result = hasOwnProp(parent, "fontStyle") ? result.withProp("fontStyle", "normal")
                                               : result.withProp("fontStyle", nullptr);
    }
  }
  if (const std::string* value = findDeclaration(declarations, "font-size")) {
    if (auto size = fontSizeFromCss(*value, currentFontSize(result, baseFontSize)))
      result = result.withProp("fontSize", *size);
  }
  if (const std::string* value = findDeclaration(declarations, "font-family")) {
    const std::string family = fontFamilyFromCss(*value);
    if (!family.empty()) result = result.withProp("fontFamily", family);
  }
  if (const std::string* value = findDeclaration(declarations, "color")) {
    if (auto rgba = plainColor(*value)) result = result.withProp("color", cssColorToValue(*rgba));
  }
  const std::string* background = findDeclaration(declarations, "background-color");
  // The shorthand is consulted only when `background-color` is absent, even if that colour turns
  // out to be unreadable.
  if (!background) background = findDeclaration(declarations, "background");
  if (background) {
    const std::string& name = element.name;
    const bool container = name == "p" || name == "div" || name == "body" || name == "td" ||
                           name == "tr" || name == "table";
    const auto rgba = plainColor(*background);
    const bool white = rgba && rgba->r == 1 && rgba->g == 1 && rgba->b == 1;
    // Highlight belongs to runs, so the fill of the listed block and table elements is not carried
    // onto their text. White and fully transparent backgrounds would show nothing on a white page
    // and are dropped as well.
    if (!container && rgba && rgba->a > 0 && !white)
      result = result.withProp("highlight", cssColorToValue(*rgba));
  }
  const std::string* decoration = findDeclaration(declarations, "text-decoration");
  if (!decoration) decoration = findDeclaration(declarations, "text-decoration-line");
  if (decoration) {
    const std::string text = lower(trim(*decoration));
    // Tested separately because one value may name both lines, as in "underline line-through".
    if (contains(text, "underline")) result = result.withProp("underline", true);
    if (contains(text, "line-through")) result = result.withProp("strikethrough", true);
    // Only the exact value "none" resets, and it resets both lines, including those that came from
    // the element's own tag or from its parent.
    if (text == "none") {
      result = result.withProp("underline", nullptr).withProp("strikethrough", nullptr);
    }
  }
  if (const std::string* value = findDeclaration(declarations, "vertical-align")) {
    const std::string align = lower(trim(*value));
    if (align == "super") result = result.withProp("position", "superscript");
    if (align == "sub") result = result.withProp("position", "subscript");
  }
  if (const std::string* value = findDeclaration(declarations, "text-transform")) {
    if (lower(trim(*value)) == "uppercase") result = result.withProp("caps", "allCaps");
  }
  if (const std::string* value = findDeclaration(declarations, "font-variant")) {
    // Shares the `caps` property with `text-transform`, so small caps win when an element declares
    // both.
    if (lower(trim(*value)) == "small-caps") result = result.withProp("caps", "smallCaps");
  }
  // The language comes from attributes, not from declarations, so this function matters even for
  // an element whose declaration list is empty. `lang` takes precedence over `xml:lang`.
  const std::string* lang = element.attr("lang");
  if (!lang) lang = element.attr("xml:lang");
  if (lang) result = result.withProp("lang", *lang);
  return result;
}

}  // namespace brisle::import
