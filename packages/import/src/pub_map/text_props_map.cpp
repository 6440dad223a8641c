// Paragraph and character properties: Publisher's names and units become
// the publication's, clamped to what the layout accepts. What the
// publication cannot show (double strikes, embossing, wavy underlines) is
// approximated or dropped and reported.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brisle/model/text.h"
#include "map_context.h"

namespace brisle::import::pubmap {

using model::ObjectBuilder;
using model::Value;

namespace {

// Also bounds tab positions and the spacing before and after paragraphs.
constexpr double MAX_INDENT = 100000;

// At most `limit` characters (code points) of UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < text.size() && count < limit) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte tells how long the sequence is: 0x41 is one byte, 0xC3 starts two, 0xE2 three
    // and 0xF0 four. Stepping by whole sequences keeps the cut from splitting a character.
    std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // A last sequence that is cut short would step past the end without this bound.
    i = std::min(text.size(), i + length);
    ++count;
  }
  return std::string(text.substr(0, i));
}

// Treats a null member like a missing one, so that the mappings below have one test for "not set".
const Value* member(const Value& props, std::string_view key) {
  const Value* value = props.find(key);
  return value != nullptr && !value->isNull() ? value : nullptr;
}

double number(const Value& props, std::string_view key, double fallback) {
  const Value* value = member(props, key);
  return value != nullptr ? value->asNumber(fallback) : fallback;
}

// A name that is not listed, the empty one included, gives decimal numbering.
std::string_view listFormat(std::string_view format) {
  if (format == "lowerAlpha") return "lower-alpha";
  if (format == "upperAlpha") return "upper-alpha";
  if (format == "lowerRoman") return "lower-roman";
  if (format == "upperRoman") return "upper-roman";
  return "decimal";
}

// Measures the stops from the left indent and returns them in rising order. With an indent of 36,
// a stop at 72 moves to 36, while one at 20 would land at -16 and is left out.
Value mapTabStops(const Value& stops, double leftIndent) {
  struct Stop {
    double position;
    std::string align;
    std::string leader;
  };
  std::vector<Stop> mapped;
  for (const Value& stop : stops.elements()) {
    // The fallback of -1 makes a stop without a position negative, and so skipped, when the indent
    // is zero or more.
    const double position = stop["position"].asNumber(-1) - leftIndent;
    // NaN passes the test for negative values, so it needs the finite check; it would also break
    // the ordering that the sort relies on.
    if (!std::isfinite(position) || position < 0) continue;
    const std::string_view align = stop["align"].asStringView();
    std::string mappedAlign = align == "center"    ? "center"
                              : align == "decimal" ? "decimal"
                              : align == "right"   ? "end"
                                                   : "start";
    mapped.push_back({std::min(position, MAX_INDENT), std::move(mappedAlign),
                      firstCharacters(stop["leader"].asStringView(), 2)});
  }
  // Stops at the same position, such as several held at MAX_INDENT, keep their source order.
  std::stable_sort(mapped.begin(), mapped.end(),
                   [](const Stop& a, const Stop& b) { return a.position < b.position; });
  std::vector<Value> records;
  records.reserve(mapped.size());
  for (const Stop& stop : mapped) {
    records.push_back(Value::object(
        {{"position", stop.position}, {"align", stop.align}, {"leader", stop.leader}}));
  }
  return Value::array(std::move(records));
}

Value mapList(const Value& list) {
  // A type other than "bullet" is read as a numbered list.
  if (list["type"].asStringView() == "bullet") {
    std::string marker = firstCharacters(list["char"].asStringView(), 4);
    if (marker.empty()) marker = "\u2022";
    return Value::object(
        {{"type", "bullet"},
         {"char", marker},
         {"indent", clampNumber(number(list, "indentPt", 14), 0, MAX_INDENT, 14)}});
  }
  // The start is held between 0 and 1000000 before it is rounded, so 2.6 starts at 3. Since both
  // bounds are whole numbers, rounding cannot leave the range.
  return Value::object({{"type", "number"},
                        {"format", listFormat(list["format"].asStringView())},
                        {"prefix", firstCharacters(list["prefix"].asStringView(), 16)},
                        {"suffix", firstCharacters(list["suffix"].asStringView(), 16)},
                        {"start", std::round(clampNumber(number(list, "start", 1), 0, 1000000, 1))},
                        {"indent", clampNumber(number(list, "indentPt", 18), 0, MAX_INDENT, 18)}});
}

std::string capitalised(std::string_view name) {
  std::string text(name);
  // Changes ASCII letters only, where upper case lies 32 below lower case: "emboss" becomes
  // "Emboss" whatever the locale.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

}  // namespace

// Writes a member only when the source sets it, so an absent property stays absent instead of
// turning into a default. The left indent comes from the caller, and both the start indent and the
// tab stops are worked out from that one value.
Value mapParagraphProps(MapContext& context, const Value& props, double leftIndent) {
  (void)context;
  ObjectBuilder out;
  if (const Value* align = member(props, "align")) {
    const std::string_view a = align->asStringView();
    // Alignment names without a counterpart become "left".
    out.set("align", a == "distribute"                                   ? "justifyAll"
                     : (a == "center" || a == "right" || a == "justify") ? a
                                                                         : "left");
  }
  if (const Value* rtl = member(props, "rtl")) out.set("direction", rtl->asBool() ? "rtl" : "ltr");
  // The property only decides whether an indent is written; the value is the leftIndent argument,
  // so the caller must pass the indent that belongs to these properties.
  if (member(props, "leftIndentPt"))
    out.set("indentStart", clampNumber(leftIndent, -MAX_INDENT, MAX_INDENT, 0));
  if (member(props, "rightIndentPt"))
    out.set("indentEnd",
            clampNumber(number(props, "rightIndentPt", 0), -MAX_INDENT, MAX_INDENT, 0));
  if (member(props, "firstLineIndentPt"))
    out.set("firstLineIndent",
            clampNumber(number(props, "firstLineIndentPt", 0), -MAX_INDENT, MAX_INDENT, 0));
  if (member(props, "spaceBeforePt"))
    out.set("spaceBefore", clampNumber(number(props, "spaceBeforePt", 0), 0, MAX_INDENT, 0));
  if (member(props, "spaceAfterPt"))
    out.set("spaceAfter", clampNumber(number(props, "spaceAfterPt", 0), 0, MAX_INDENT, 0));
  if (const Value* spacing = member(props, "lineSpacing")) {
    // "points" gives a fixed line height, and other modes are read as a factor of the normal one.
    // Both lower bounds lie above zero so that lines cannot collapse onto each other.
    if ((*spacing)["mode"].asStringView() == "points") {
      out.set("lineSpacing", Value::object({{"mode", "exact"},
                                            {"value", clampNumber((*spacing)["value"].asNumber(12),
                                                                  0.1, 10000, 12)}}));
    } else {
      out.set(
          "lineSpacing",
          Value::object({{"mode", "multiple"},
                         {"value", clampNumber((*spacing)["value"].asNumber(1), 0.05, 100, 1)}}));
    }
  }
  if (const Value* stops = member(props, "tabStops"))
    out.set("tabStops", mapTabStops(*stops, leftIndent));
  if (const Value* list = member(props, "list")) out.set("list", mapList(*list));
  if (const Value* dropCap = member(props, "dropCap")) {
    // Missing counts become 3 lines and 1 character. Both are rounded after the clamp, so a depth
    // of 2.5 lines becomes 3.
    out.set("dropCap",
            Value::object(
                {{"lines", std::round(clampNumber((*dropCap)["lines"].asNumber(3), 1, 20, 3))},
                 {"chars", std::round(clampNumber((*dropCap)["chars"].asNumber(1), 1, 50, 1))}}));
  }
  if (const Value* keep = member(props, "keepWithNext")) out.set("keepWithNext", keep->asBool());
  if (const Value* keep = member(props, "keepLinesTogether"))
    out.set("keepLinesTogether", keep->asBool());
  // Widow control sets both ends of a paragraph together: two lines must stay together when it is
  // on, and a single line may stand alone when it is off.
  if (const Value* widow = member(props, "widowControl")) {
    const int lines = widow->asBool() ? 2 : 1;
    out.set("widows", lines).set("orphans", lines);
  }
  if (const Value* hyphenate = member(props, "hyphenate"))
    out.set("hyphenate", hyphenate->asBool());
  if (const Value* grid = member(props, "alignToBaselineGrid"))
    out.set("alignToBaselineGrid", grid->asBool());
  return std::move(out).build();
}

// Like the paragraph mapping, this leaves out what the source does not set, so an explicit "off"
// differs from no statement at all. It also reports the effects that are simplified or lost.
Value mapCharProps(MapContext& context, const Value& props) {
  ObjectBuilder out;
  // A font name that is not a string is ignored, which leaves the font unset.
  if (const Value* font = member(props, "fontName"); font != nullptr && font->isString())
    out.set("fontFamily", *font);
  if (member(props, "sizePt"))
    out.set("fontSize", clampNumber(number(props, "sizePt", 10), 0.5, 1638, 10));
  if (const Value* bold = member(props, "bold")) out.set("fontWeight", bold->asBool() ? 700 : 400);
  if (const Value* italic = member(props, "italic"))
    out.set("fontStyle", italic->asBool() ? "italic" : "normal");
  // The source value may be the name of a kind or a plain boolean; true stands for "single" and
  // false for "none". The kind itself is not kept: "wavy" sets underline to true and is reported
  // as text.underline.wavy.
  if (const Value* underline = member(props, "underline")) {
    const std::string kind = underline->isString() ? underline->asString()
                             : underline->asBool() ? "single"
                                                   : "none";
    out.set("underline", kind != "none");
    // Word-only underlines are kept by the paragraph mapping, which leaves
    // the spaces between words without underline.
    if (kind != "none" && kind != "single" && kind != "words") {
      context.approx("text.underline." + kind,
                     "\"" + kind + "\" underlines were imported as single underlines.");
    }
  }
  const Value* strike = member(props, "strike");
  const Value* doubleStrike = member(props, "doubleStrike");
  // Two source flags share one target. If either is present the member is written, so a strike of
  // false still switches strikethrough off, while a doubleStrike of true wins over it.
  if (strike != nullptr || doubleStrike != nullptr) {
    const bool isDouble = doubleStrike != nullptr && doubleStrike->asBool();
    out.set("strikethrough", isDouble || (strike != nullptr && strike->asBool()));
    if (isDouble)
      context.approx("text.strike.double",
                     "Double strikethrough was imported as single strikethrough.");
  }
  if (const Value* position = member(props, "superSub")) {
    const std::string_view p = position->asStringView();
    out.set("position", p == "super" ? "superscript" : p == "sub" ? "subscript" : "normal");
  }
  const Value* allCaps = member(props, "allCaps");
  const Value* smallCaps = member(props, "smallCaps");
  // All caps wins when both flags are on. When a flag is present but neither is on, "normal" is
  // written as an explicit reset.
  if (allCaps != nullptr || smallCaps != nullptr) {
    out.set("caps", allCaps != nullptr && allCaps->asBool()       ? "allCaps"
                    : smallCaps != nullptr && smallCaps->asBool() ? "smallCaps"
                                                                  : "normal");
  }
  if (const Value* color = member(props, "color")) {
    Value mapped = mapTextColor(context, *color);
    // A colour that maps to null is left unset rather than written as null.
    if (!mapped.isNull()) out.set("color", mapped);
  }
  if (const Value* highlight = member(props, "highlight")) {
    Value mapped = mapTextColor(context, *highlight);
    if (!mapped.isNull()) out.set("highlight", mapped);
  }
  if (member(props, "tracking"))
    out.set("tracking", clampNumber(number(props, "tracking", 0), -1000, 1000, 0));
  if (member(props, "scale"))
    out.set("horizontalScale", clampNumber(number(props, "scale", 100), 1, 1000, 100));
  if (const Value* kerning = member(props, "kerning")) out.set("kerning", kerning->asBool());
  if (member(props, "baselineShift"))
    out.set("baselineShift", clampNumber(number(props, "baselineShift", 0), -1000, 1000, 0));
  if (const Value* lang = member(props, "lang"); lang != nullptr && lang->isString())
    out.set("lang", *lang);
  // Nothing is written for these effects; one that is switched on leaves just a report, and one
  // set to false passes without notice.
  for (std::string_view effect : {"outline", "shadow", "emboss", "engrave"}) {
    if (const Value* on = member(props, effect); on != nullptr && on->asBool()) {
      context.dropped("text.effect." + std::string(effect),
                      capitalised(effect) + " text effect was removed.");
    }
  }
  return std::move(out).build();
}

}  // namespace brisle::import::pubmap
