#pragma once

// Style inheritance. Paragraph and character properties are stored as
// partial records on styles, paragraphs and runs; resolving them merges those
// records field by field over built-in defaults and yields a complete
// property set. Layout reads the resolved sets in its inner loops, so they
// are plain structs: scalar fields are decoded once, and the nested records
// (colours, tab stops, lists, drop caps), which are replaced whole and never
// merged, stay Values.
//
// A stored value of the wrong type or outside its range counts as the
// built-in default of its field; resolution never fails.

#include <cstdint>
#include <string>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::model {

enum class TextAlign : std::uint8_t { Start, End, Left, Right, Center, Justify, JustifyAll };
enum class TextDirection : std::uint8_t { Auto, Ltr, Rtl };
enum class Composer : std::uint8_t { Greedy, Optimal };
enum class LineSpacingMode : std::uint8_t { Multiple, Exact, AtLeast };
enum class FontStyle : std::uint8_t { Normal, Italic };
enum class ScriptPosition : std::uint8_t { Normal, Superscript, Subscript };
enum class Caps : std::uint8_t { Normal, AllCaps, SmallCaps };

struct LineSpacing {
  LineSpacingMode mode = LineSpacingMode::Multiple;
  double value = 1.15;

  friend bool operator==(const LineSpacing&, const LineSpacing&) = default;
};

// A complete set of paragraph properties; the initialisers are the built-in
// defaults.
struct ParagraphProps {
  TextAlign align = TextAlign::Start;
  TextDirection direction = TextDirection::Auto;
  double indentStart = 0;
  double indentEnd = 0;
  double firstLineIndent = 0;
  double spaceBefore = 0;
  double spaceAfter = 6;
  LineSpacing lineSpacing;
  Value tabStops = Value::array();  // TabStop records
  double defaultTabWidth = 36;
  Value list;     // ListSpec or null
  Value dropCap;  // DropCap or null
  bool hyphenate = true;
  bool keepWithNext = false;
  bool keepLinesTogether = false;
  int widows = 2;
  int orphans = 2;
  Composer composer = Composer::Optimal;
  bool alignToBaselineGrid = false;
};

// A complete set of character properties; the initialisers are the built-in
// defaults.
struct CharProps {
  std::string fontFamily = "Noto Sans";
  double fontWeight = 400;
  FontStyle fontStyle = FontStyle::Normal;
  double fontSize = 11;
  Value color = Value::object({{"space", "rgb"}, {"r", 0}, {"g", 0}, {"b", 0}});
  Value highlight;  // Color or null
  double tracking = 0;
  double horizontalScale = 100;
  double baselineShift = 0;
  ScriptPosition position = ScriptPosition::Normal;
  Caps caps = Caps::Normal;
  bool underline = false;
  bool strikethrough = false;
  bool kerning = true;
  bool ligatures = true;
  std::string lang;  // BCP 47; empty means the publication's language
};

// Merges one partial property record over a complete set. Members that are
// not properties are ignored.
void applyParagraphProps(ParagraphProps& props, const Value& partial);
void applyCharProps(CharProps& props, const Value& partial);

// The complete sets as records, fields in table order.
Value toValue(const ParagraphProps& props);
Value toValue(const CharProps& props);

// Style records from the given id along `basedOn`, root first. The chain
// stops at an empty id, a missing style or a style already visited. A null
// paragraph style id starts at the publication's default paragraph style;
// a null character style id gives an empty chain.
std::vector<Value> paragraphStyleChain(const Value& doc, const Value& styleId);
std::vector<Value> characterStyleChain(const Value& doc, const Value& styleId);

// Defaults, then each paragraph style's `para`, then the paragraph's `props`.
ParagraphProps resolveParagraphProps(const Value& doc, const Value& paragraph);
// Defaults, then each paragraph style's `char`; an empty `lang` becomes the
// publication's `meta.lang`.
CharProps resolveParagraphCharProps(const Value& doc, const Value& paragraph);
// The paragraph's character properties, then the run's character-style chain,
// then the run's `props`; an empty `lang` becomes `meta.lang`.
CharProps resolveRunProps(const Value& doc, const Value& paragraph, const Value& run);
// The same from already resolved paragraph character properties, for callers
// that resolve many runs of one paragraph.
CharProps resolveRunProps(const Value& doc, const CharProps& paragraphChar, const Value& run);

}  // namespace brisle::model
