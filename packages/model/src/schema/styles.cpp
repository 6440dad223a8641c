/*
 * Turns loosely typed style and override records into complete paragraph and character properties,
 * and back into values. A rule table per property type maps each key to a function that checks the
 * value and stores it. Resolving starts from the built-in defaults, walks the basedOn chain from
 * its root to the named style, and applies the local overrides last, so the most specific setting
 * wins. The document language fills an empty language at the end.
 */
#include "brisle/model/styles.h"

#include <array>
#include <cmath>
#include <string_view>
#include <unordered_set>

namespace brisle::model {

namespace {

// Default-constructed records double as the fallback for bad input, so a changed default in the
// type changes both.
const ParagraphProps PARAGRAPH_DEFAULTS;
const CharProps CHAR_DEFAULTS;

// The order in these name tables must match the order of the enum constants, because enumOr casts
// an index to the enum and enumName does the reverse. "left" at index 2 stands for the constant
// with value 2.
constexpr std::array<std::string_view, 7> ALIGN_NAMES = {"start",  "end",     "left",      "right",
                                                         "center", "justify", "justifyAll"};
constexpr std::array<std::string_view, 3> DIRECTION_NAMES = {"auto", "ltr", "rtl"};
constexpr std::array<std::string_view, 2> COMPOSER_NAMES = {"greedy", "optimal"};
constexpr std::array<std::string_view, 3> LINE_SPACING_NAMES = {"multiple", "exact", "atLeast"};
constexpr std::array<std::string_view, 2> FONT_STYLE_NAMES = {"normal", "italic"};
constexpr std::array<std::string_view, 3> POSITION_NAMES = {"normal", "superscript", "subscript"};
constexpr std::array<std::string_view, 3> CAPS_NAMES = {"normal", "allCaps", "smallCaps"};

// The match is exact and case-sensitive. A non-string or an unlisted name gives the fallback.
template <typename Enum, std::size_t N>
Enum enumOr(const Value& value, const std::array<std::string_view, N>& names, Enum fallback) {
  if (!value.isString()) return fallback;
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == value.asStringView()) return static_cast<Enum>(i);
  }
  return fallback;
}

// Indexes without a range check, so the enum must hold a value below N.
template <typename Enum, std::size_t N>
Value enumName(Enum value, const std::array<std::string_view, N>& names) {
  return Value(names[static_cast<std::size_t>(value)]);
}

double numberOr(const Value& value, double fallback) {
  return value.isNumber() ? value.asNumber() : fallback;
}

double nonNegativeOr(const Value& value, double fallback) {
  return value.isNumber() && value.asNumber() >= 0 ? value.asNumber() : fallback;
}

double positiveOr(const Value& value, double fallback) {
  return value.isNumber() && value.asNumber() > 0 ? value.asNumber() : fallback;
}

bool boolOr(const Value& value, bool fallback) {
  return value.isBool() ? value.asBool() : fallback;
}

// Line counts are small integers; anything beyond this is treated as this.
constexpr double MAX_LINE_COUNT = 1000;

int lineCountOr(const Value& value, int fallback) {
  if (!value.isNumber() || value.asNumber() < 1) return fallback;
  return static_cast<int>(std::lround(std::min(value.asNumber(), MAX_LINE_COUNT)));
}

// Returns a reference to one of its arguments, so both must outlive the use of the result.
const Value& objectOr(const Value& value, const Value& fallback) {
  return value.isObject() ? value : fallback;
}

// Gives an empty value where objectOr would give a default, which lets a style switch off an
// inherited list, drop cap or highlight by storing null.
Value objectOrNull(const Value& value) {
  return value.isObject() ? value : Value();
}

LineSpacing lineSpacingOr(const Value& value, const LineSpacing& fallback) {
  if (!value.isObject() || !value["value"].isNumber()) return fallback;
  // A marker outside the three named modes tells an unrecognised mode from a real one. Without it
  // a bad mode would take on some valid mode while keeping the given number; instead the whole
  // spacing falls back together.
  constexpr auto UNKNOWN = static_cast<LineSpacingMode>(0xFF);
  LineSpacingMode mode = enumOr(value["mode"], LINE_SPACING_NAMES, UNKNOWN);
  if (mode == UNKNOWN) return fallback;
  return {mode, value["value"].asNumber()};
}

// Ties a key to the function that validates and stores its value. A plain function pointer is
// enough because the lambdas in the tables capture nothing.
template <typename Props>
struct PropertyRule {
  std::string_view name;
  void (*apply)(Props&, const Value&);
};

using ParagraphRule = PropertyRule<ParagraphProps>;
using CharRule = PropertyRule<CharProps>;

// Being at namespace scope, these short names can be used inside the rule lambdas without a
// capture.
const ParagraphProps& P = PARAGRAPH_DEFAULTS;
const CharProps& C = CHAR_DEFAULTS;

// A key that is present but invalid resets the property to the built-in default, not to the
// inherited value. If a base style sets spaceBefore to 12 and a derived one gives -3, the result
// is the default. A new property needs an entry here, a larger array size and a line in toValue.
const std::array<ParagraphRule, 19> PARAGRAPH_RULES = {{
    {"align", [](ParagraphProps& p, const Value& v) { p.align = enumOr(v, ALIGN_NAMES, P.align); }},
    {"direction", [](ParagraphProps& p,
                     const Value& v) { p.direction = enumOr(v, DIRECTION_NAMES, P.direction); }},
    {"indentStart",
     [](ParagraphProps& p, const Value& v) { p.indentStart = numberOr(v, P.indentStart); }},
    {"indentEnd",
     [](ParagraphProps& p, const Value& v) { p.indentEnd = numberOr(v, P.indentEnd); }},
    {"firstLineIndent",
     [](ParagraphProps& p, const Value& v) { p.firstLineIndent = numberOr(v, P.firstLineIndent); }},
    {"spaceBefore",
     [](ParagraphProps& p, const Value& v) { p.spaceBefore = nonNegativeOr(v, P.spaceBefore); }},
    {"spaceAfter",
     [](ParagraphProps& p, const Value& v) { p.spaceAfter = nonNegativeOr(v, P.spaceAfter); }},
    {"lineSpacing",
     [](ParagraphProps& p, const Value& v) { p.lineSpacing = lineSpacingOr(v, P.lineSpacing); }},
    {"tabStops",
     [](ParagraphProps& p, const Value& v) { p.tabStops = v.isArray() ? v : P.tabStops; }},
    {"defaultTabWidth",
     [](ParagraphProps& p, const Value& v) { p.defaultTabWidth = numberOr(v, P.defaultTabWidth); }},
    {"list", [](ParagraphProps& p, const Value& v) { p.list = objectOrNull(v); }},
    {"dropCap", [](ParagraphProps& p, const Value& v) { p.dropCap = objectOrNull(v); }},
    {"hyphenate", [](ParagraphProps& p, const Value& v) { p.hyphenate = boolOr(v, P.hyphenate); }},
    {"keepWithNext",
     [](ParagraphProps& p, const Value& v) { p.keepWithNext = boolOr(v, P.keepWithNext); }},
    {"keepLinesTogether",
     [](ParagraphProps& p, const Value& v) {
       p.keepLinesTogether = boolOr(v, P.keepLinesTogether);
     }},
    {"widows", [](ParagraphProps& p, const Value& v) { p.widows = lineCountOr(v, P.widows); }},
    {"orphans", [](ParagraphProps& p, const Value& v) { p.orphans = lineCountOr(v, P.orphans); }},
    {"composer",
     [](ParagraphProps& p, const Value& v) { p.composer = enumOr(v, COMPOSER_NAMES, P.composer); }},
    {"alignToBaselineGrid",
     [](ParagraphProps& p, const Value& v) {
       p.alignToBaselineGrid = boolOr(v, P.alignToBaselineGrid);
     }},
}};

// Weights outside the OpenType range cannot select a face.
double fontWeightOr(const Value& value, double fallback) {
  return value.isNumber() && value.asNumber() >= 1 && value.asNumber() <= 1000 ? value.asNumber()
                                                                               : fallback;
}

// Same reset behaviour as the paragraph rules. A color that is not an object returns to the
// default color, while such a highlight becomes empty, meaning none. Sizes and scales must be
// above zero, but tracking and baseline shift may be negative.
const std::array<CharRule, 16> CHAR_RULES = {{
    {"fontFamily",
     [](CharProps& c, const Value& v) {
       c.fontFamily = v.isString() ? v.asString() : C.fontFamily;
     }},
    {"fontWeight",
     [](CharProps& c, const Value& v) { c.fontWeight = fontWeightOr(v, C.fontWeight); }},
    {"fontStyle",
     [](CharProps& c, const Value& v) { c.fontStyle = enumOr(v, FONT_STYLE_NAMES, C.fontStyle); }},
    {"fontSize", [](CharProps& c, const Value& v) { c.fontSize = positiveOr(v, C.fontSize); }},
    {"color", [](CharProps& c, const Value& v) { c.color = objectOr(v, C.color); }},
    {"highlight", [](CharProps& c, const Value& v) { c.highlight = objectOrNull(v); }},
    {"tracking", [](CharProps& c, const Value& v) { c.tracking = numberOr(v, C.tracking); }},
    {"horizontalScale",
     [](CharProps& c, const Value& v) { c.horizontalScale = positiveOr(v, C.horizontalScale); }},
    {"baselineShift",
     [](CharProps& c, const Value& v) { c.baselineShift = numberOr(v, C.baselineShift); }},
    {"position",
     [](CharProps& c, const Value& v) { c.position = enumOr(v, POSITION_NAMES, C.position); }},
    {"caps", [](CharProps& c, const Value& v) { c.caps = enumOr(v, CAPS_NAMES, C.caps); }},
    {"underline", [](CharProps& c, const Value& v) { c.underline = boolOr(v, C.underline); }},
    {"strikethrough",
     [](CharProps& c, const Value& v) { c.strikethrough = boolOr(v, C.strikethrough); }},
    {"kerning", [](CharProps& c, const Value& v) { c.kerning = boolOr(v, C.kerning); }},
    {"ligatures", [](CharProps& c, const Value& v) { c.ligatures = boolOr(v, C.ligatures); }},
    {"lang", [](CharProps& c, const Value& v) { c.lang = v.isString() ? v.asString() : C.lang; }},
}};

// Loops over the members of the partial record, not over the rules, so an absent key leaves the
// property as earlier layers set it. Keys without a rule are ignored. The early break relies on
// rule names being unique within a table.
template <typename Props, std::size_t N>
void applyRules(Props& props, const Value& partial,
                const std::array<PropertyRule<Props>, N>& rules) {
  for (const Member& member : partial.members()) {
    for (const auto& rule : rules) {
      if (rule.name == member.key) {
        rule.apply(props, member.value);
        break;
      }
    }
  }
}

// Follows basedOn upward from the start style, then reverses the list so that the root comes first
// and later entries override earlier ones. A missing or malformed style ends the walk but keeps
// what was found.
std::vector<Value> styleChain(const Value& styles, const Value& startId) {
  std::vector<Value> chain;
  std::unordered_set<std::string> visited;
  std::string id = startId.asString();
  // The visited set stops circular references: if A is based on B and B on A, starting at A yields
  // B, then A.
  while (!id.empty() && !visited.count(id)) {
    const Value* style = styles.find(id);
    if (!style || !style->isObject()) break;
    visited.insert(id);
    chain.push_back(*style);
    id = (*style)["basedOn"].asString();
  }
  return {chain.rbegin(), chain.rend()};
}

// Must run after the layers are applied, since it only fills a language that is still empty.
void fillLanguage(const Value& doc, CharProps& props) {
  if (props.lang.empty()) props.lang = doc["meta"]["lang"].asString();
}

}  // namespace

void applyParagraphProps(ParagraphProps& props, const Value& partial) {
  applyRules(props, partial, PARAGRAPH_RULES);
}

void applyCharProps(CharProps& props, const Value& partial) {
  applyRules(props, partial, CHAR_RULES);
}

// Writes every property that the paragraph rules can set, defaults included. Applying the result
// over other properties therefore overrides all of them, unlike a partial record.
Value toValue(const ParagraphProps& p) {
  Value lineSpacing = Value::object(
      {{"mode", enumName(p.lineSpacing.mode, LINE_SPACING_NAMES)}, {"value", p.lineSpacing.value}});
  return Value::object({
      {"align", enumName(p.align, ALIGN_NAMES)},
      {"direction", enumName(p.direction, DIRECTION_NAMES)},
      {"indentStart", p.indentStart},
      {"indentEnd", p.indentEnd},
      {"firstLineIndent", p.firstLineIndent},
      {"spaceBefore", p.spaceBefore},
      {"spaceAfter", p.spaceAfter},
      {"lineSpacing", lineSpacing},
      {"tabStops", p.tabStops},
      {"defaultTabWidth", p.defaultTabWidth},
      {"list", p.list},
      {"dropCap", p.dropCap},
      {"hyphenate", p.hyphenate},
      {"keepWithNext", p.keepWithNext},
      {"keepLinesTogether", p.keepLinesTogether},
      {"widows", p.widows},
      {"orphans", p.orphans},
      {"composer", enumName(p.composer, COMPOSER_NAMES)},
      {"alignToBaselineGrid", p.alignToBaselineGrid},
  });
}

// The keys must stay the same as in the character rules, or applying this record would silently
// skip the renamed property.
Value toValue(const CharProps& c) {
  return Value::object({
      {"fontFamily", c.fontFamily},
      {"fontWeight", c.fontWeight},
      {"fontStyle", enumName(c.fontStyle, FONT_STYLE_NAMES)},
      {"fontSize", c.fontSize},
      {"color", c.color},
      {"highlight", c.highlight},
      {"tracking", c.tracking},
      {"horizontalScale", c.horizontalScale},
      {"baselineShift", c.baselineShift},
      {"position", enumName(c.position, POSITION_NAMES)},
      {"caps", enumName(c.caps, CAPS_NAMES)},
      {"underline", c.underline},
      {"strikethrough", c.strikethrough},
      {"kerning", c.kerning},
      {"ligatures", c.ligatures},
      {"lang", c.lang},
  });
}

// The document default stands in only when the id is not a string. A string that names no style
// gives an empty chain, leaving the built-in defaults.
std::vector<Value> paragraphStyleChain(const Value& doc, const Value& styleId) {
  const Value& start = styleId.isString() ? styleId : doc["defaultParagraphStyleId"];
  return styleChain(doc["paragraphStyles"], start);
}

// No document default is substituted here, so a run without a character style simply keeps its
// paragraph's formatting.
std::vector<Value> characterStyleChain(const Value& doc, const Value& styleId) {
  return styleChain(doc["characterStyles"], styleId);
}

// With spaceAfter 6 in the root style and 12 in the derived style, the paragraph gets 12 unless
// its own props say otherwise.
ParagraphProps resolveParagraphProps(const Value& doc, const Value& paragraph) {
  ParagraphProps props;
  for (const Value& style : paragraphStyleChain(doc, paragraph["styleId"])) {
    applyParagraphProps(props, style["para"]);
  }
  applyParagraphProps(props, paragraph["props"]);
  return props;
}

// Reads the "char" part of the paragraph styles. The paragraph's own props are left out, as they
// are applied only as paragraph properties.
CharProps resolveParagraphCharProps(const Value& doc, const Value& paragraph) {
  CharProps props;
  for (const Value& style : paragraphStyleChain(doc, paragraph["styleId"])) {
    applyCharProps(props, style["char"]);
  }
  fillLanguage(doc, props);
  return props;
}

// Layers the character style and then the run's own props over a copy of the paragraph's result. A
// caller with many runs can resolve the paragraph once and pass it to each call.
CharProps resolveRunProps(const Value& doc, const CharProps& paragraphChar, const Value& run) {
  CharProps props = paragraphChar;
  for (const Value& style : characterStyleChain(doc, run["styleId"])) {
    applyCharProps(props, style["char"]);
  }
  applyCharProps(props, run["props"]);
  // Needed again although the paragraph result was already filled, because a style or run can set
  // lang back to an empty string. It then takes the document language, not the paragraph's.
  fillLanguage(doc, props);
  return props;
}

// Resolves the whole paragraph chain on each call, so the other overload suits loops over the runs
// of one paragraph.
CharProps resolveRunProps(const Value& doc, const Value& paragraph, const Value& run) {
  return resolveRunProps(doc, resolveParagraphCharProps(doc, paragraph), run);
}

}  // namespace brisle::model
