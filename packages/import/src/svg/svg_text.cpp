/*
 * Converts one text element into a single drawable, or into nothing when it is hidden or has no
 * visible characters. textDrawable first chooses between the style of the text and that of its
 * first tspan, then lets LineCollector gather the character data into lines, and last fills in
 * position, font, colour and language from the chosen style. Characters are charged to the
 * context's text budget while they are gathered, so a long text can come out shortened.
 */
#include "svg/svg_text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "markup/css_number.h"
#include "svg/svg_paint.h"
#include "svg/svg_text_utils.h"

namespace brisle::import::svg {
namespace {

// Off-diagonal matrix entries up to this size are taken for rounding noise, not for rotation or
// skew.
constexpr double SKEW_EPSILON = 1e-6;

// Looks at direct children only; a tspan inside an "a" is not found here, though LineCollector
// does gather its characters.
const MarkupNode* firstTspan(const MarkupNode& text) {
  for (const MarkupNode& child : text.children)
    if (child.isElement() && localName(child.name) == "tspan") return &child;
  return nullptr;
}

bool isBlank(std::string_view text) {
  return trimSvgSpace(text).empty();
}

// Text inside child elements does not count: for a text that holds nothing but tspans and line
// breaks this is true, and the first tspan then sets the font.
bool ownTextIsBlank(const MarkupNode& text) {
  for (const MarkupNode& child : text.children)
    if (child.isText() && !isBlank(child.text)) return false;
  return true;
}

// The first value of a coordinate list ("10 20 30" → 10).
std::optional<std::string_view> firstCoordinate(const MarkupNode& element, std::string_view name) {
  const std::string* text = element.attr(name);
  if (!text) return std::nullopt;
  const std::vector<std::string_view> parts = splitList(*text);
  if (parts.empty()) return std::nullopt;
  return parts.front();
}

// The bytes of `text` up to a character boundary at or before `limit`.
std::string_view utf8Prefix(std::string_view text, std::size_t limit) {
  // Past this check text[limit] is a valid byte, the first one left out. For "aé" (3 bytes) and
  // limit 2 it is the second byte of "é", a continuation byte, so the cut moves back to 1 and
  // gives "a".
  if (limit >= text.size()) return text;
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80)
    --limit;
  return text.substr(0, limit);
}

// Builds lines in document order: current_ is the line in progress and lines_ holds the finished
// ones. Call finish last and once, since it moves current_ away.
class LineCollector {
 public:
  explicit LineCollector(SvgContext& context) : context_(context) {}

  void collect(const MarkupNode& parent) {
    for (const MarkupNode& child : parent.children) {
      if (child.isText()) {
        append(child.text);
        continue;
      }
      const std::string_view name = localName(child.name);
      // Skips other children together with their text, so the content of a title or desc does not
      // end up in the drawing.
      if (name != "tspan" && name != "textPath" && name != "a") continue;
      // A tspan with dy or y starts a new line only when the current one already shows something.
      // A first tspan that merely carries the starting position therefore leaves no empty line
      // before it.
      if (name == "tspan" && (child.attr("dy") || child.attr("y")) && !isBlank(current_)) {
        lines_.push_back(std::move(current_));
        // A moved-from string has unspecified content, so it is cleared before reuse.
        current_.clear();
      }
      collect(child);
    }
  }

  std::vector<std::string> finish() {
    lines_.push_back(std::move(current_));
    std::vector<std::string> lines;
    // White space is collapsed over the finished line, not per piece, so the space in "a "
    // followed by a tspan "b" survives as "a b". Lines that hold only white space are dropped.
    for (const std::string& line : lines_) {
      std::string collapsed = collapseWhiteSpace(line);
      if (!collapsed.empty()) lines.push_back(std::move(collapsed));
    }
    return lines;
  }

 private:
  void append(std::string_view text) {
    // Raw bytes are charged, before white space is collapsed. A partial grant may end inside a
    // character, hence the cut at a character boundary.
    const std::uint64_t granted = context_.budget().take(BudgetCounter::TextChars, text.size());
    current_ += utf8Prefix(text, static_cast<std::size_t>(granted));
  }

  SvgContext& context_;
  std::vector<std::string> lines_;
  std::string current_;
};

// Any value that is neither a bold keyword nor a number, an empty one included, gives the normal
// weight of 400. Clamping comes before rounding, so a huge number cannot overflow the int.
int fontWeight(std::string_view value) {
  value = trimSvgSpace(value);
  if (value == "bold" || value == "bolder") return 700;
  // CSS weights run from 1 to 1000.
  if (const std::optional<double> number = parseCssNumber(value))
    return static_cast<int>(std::lround(std::clamp(*number, 1.0, 1000.0)));
  return 400;
}

}  // namespace

// "'Open Sans', serif" gives Open Sans. Quotes go only when both ends carry the same one, and the
// length check keeps a lone quote from counting as a pair.
std::string textFamily(std::string_view fontFamily) {
  std::string_view first = fontFamily.substr(0, fontFamily.find(','));
  first = trimSvgSpace(first);
  if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') &&
      first.back() == first.front())
    first = trimSvgSpace(first.substr(1, first.size() - 2));
  const std::string generic = asciiLower(first);
  if (generic == "serif") return "Noto Serif";
  if (generic == "sans-serif") return "Noto Sans";
  if (generic == "monospace") return "Noto Sans Mono";
  if (generic == "cursive" || generic == "fantasy" || generic == "system-ui") return "Noto Sans";
  return std::string(first);
}

std::optional<TextDrawable> textDrawable(SvgContext& context, const MarkupNode& text,
                                         const model::Matrix& matrix, const ComputedStyle& style,
                                         double opacity) {
  if (isHidden(style)) return std::nullopt;
  const MarkupNode* tspan = firstTspan(text);
  // The tspan's style is computed on top of the text's own, so whatever the tspan leaves out and
  // inherits still comes from the text.
  const ComputedStyle fontStyle =
      tspan && ownTextIsBlank(text) ? computeStyle(context.ownStyle(*tspan), style) : style;
  // The text's own coordinate wins and the first tspan's stands in when it is absent. A missing or
  // unreadable value gives 0, and relative lengths use the font size chosen above.
  const auto coordinate = [&](std::string_view name, Axis axis) {
    std::optional<std::string_view> value = firstCoordinate(text, name);
    if (!value && tspan) value = firstCoordinate(*tspan, name);
    return value ? context.length(*value, axis, fontStyle.fontSize).value_or(0) : 0.0;
  };
  const model::Point anchorPoint{coordinate("x", Axis::Horizontal),
                                 coordinate("y", Axis::Vertical)};

  LineCollector collector(context);
  collector.collect(text);
  const std::vector<std::string> lines = collector.finish();
  if (lines.empty()) return std::nullopt;

  TextDrawable drawable;
  for (std::size_t i = 0; i < lines.size(); ++i)
    drawable.text += (i ? "\n" : "") + lines[i];
  const model::Point anchor = model::applyToPoint(matrix, anchorPoint);
  drawable.x = anchor.x;
  drawable.y = anchor.y;
  // The square root of the determinant is the mean scale: scale(2, 8) gives sqrt(16) = 4, so a 10
  // px font becomes 40. Rotation has determinant 1 and leaves the size alone.
  drawable.fontSize =
      fontStyle.fontSize * std::sqrt(std::abs(matrix.a * matrix.d - matrix.b * matrix.c));
  drawable.weight = fontWeight(fontStyle[Property::FontWeight]);
  drawable.family = textFamily(fontStyle[Property::FontFamily]);
  const std::string fontStyleName = asciiLower(trimSvgSpace(fontStyle[Property::FontStyle]));
  drawable.italic = fontStyleName == "italic" || fontStyleName == "oblique";
  // Both styles are searched, so an underline set on the text still counts when the font comes
  // from the tspan. The value may list several words, hence a search and not a comparison.
  drawable.underline =
      asciiLower(fontStyle[Property::TextDecoration]).find("underline") != std::string::npos ||
      asciiLower(style[Property::TextDecoration]).find("underline") != std::string::npos;
  const std::string anchorName = trimSvgSpace(fontStyle[Property::TextAnchor]) == "middle"
                                     ? "middle"
                                 : trimSvgSpace(fontStyle[Property::TextAnchor]) == "end" ? "end"
                                                                                          : "start";
  drawable.anchor = anchorName;
  const Paint paint = resolvePaint(context, fontStyle, PaintTarget::Fill);
  // A text drawable takes one plain colour, so a gradient is replaced by its fallback colour, or
  // by a default CssRgba when it has none. With any other kind of paint the drawable keeps its
  // initial colour.
  if (paint.kind == Paint::Kind::Solid) {
    drawable.color = cssColorToValue(paint.color, paint.alpha);
  } else if (paint.kind == Paint::Kind::Gradient) {
    drawable.color = cssColorToValue(paint.fallback.value_or(CssRgba{}), paint.alpha);
  }
  drawable.rtl = trimSvgSpace(fontStyle[Property::Direction]) == "rtl";
  if (const std::string* lang = text.attr("xml:lang")) {
    drawable.lang = *lang;
  } else if (const std::string* plainLang = text.attr("lang")) {
    drawable.lang = *plainLang;
  }
  drawable.opacity = opacity;
  if (std::abs(matrix.b) > SKEW_EPSILON || std::abs(matrix.c) > SKEW_EPSILON)
    context.warn("Rotated or skewed text was placed unrotated.");
  context.warn("Text was converted to text frames; font, position and spacing are approximate.");
  return drawable;
}

}  // namespace brisle::import::svg
