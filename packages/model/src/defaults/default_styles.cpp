/*
 * Supplies the built-in paragraph styles, character styles and swatches as arrays of values. Small
 * helpers give the entries of each kind the same shape, so the tables state only what differs.
 * Entries refer to one another by id, and createDocument keys both style lists by id while keeping
 * the swatches as an array. A changed id therefore has to be followed through nextStyleId, basedOn
 * and the document's defaultParagraphStyleId.
 */
#include "brisle/model/color.h"
#include "brisle/model/defaults.h"

namespace brisle::model {

namespace {

Value paragraphStyle(std::string_view id, std::string_view name, Value nextStyleId, Value para,
                     Value character) {
  // "ps_normal" is the root and has a null basedOn; every other paragraph style names it as its
  // base. Without the exception the root would be based on itself.
  Value basedOn = id == "ps_normal" ? Value() : Value("ps_normal");
  return Value::object({{"id", id},
                        {"name", name},
                        {"basedOn", basedOn},
                        {"nextStyleId", nextStyleId},
                        {"para", para},
                        {"char", character}});
}

// Character styles have no common root, so basedOn is null, and there is no nextStyleId.
Value characterStyle(std::string_view id, std::string_view name, Value character) {
  return Value::object({{"id", id}, {"name", name}, {"basedOn", nullptr}, {"char", character}});
}

Value swatch(std::string_view id, std::string_view name, Value color) {
  return Value::object({{"id", id}, {"name", name}, {"color", color}});
}

}  // namespace

Value defaultParagraphStyles() {
  using O = std::initializer_list<Member>;
  // Naming the initializer list type is what lets nested braces be passed here; a generic lambda
  // parameter could not deduce a type from them.
  auto props = [](O members) { return Value::object(members); };
  // Body text and the two list styles name themselves as nextStyleId, while the title, headings,
  // quote and caption lead to "ps_normal". The root leaves it null. An empty para or char object
  // means the style sets nothing of that kind itself.
  return Value::array({
      paragraphStyle("ps_normal", "Normal", nullptr, props({}), props({})),
      paragraphStyle("ps_body", "Body Text", "ps_body",
                     props({{"align", "justify"}, {"spaceAfter", 6}, {"firstLineIndent", 0}}),
                     props({{"fontFamily", FONT_SERIF}, {"fontSize", 10.5}})),
      paragraphStyle("ps_title", "Title", "ps_normal",
                     props({{"spaceAfter", 12},
                            {"hyphenate", false},
                            {"lineSpacing", props({{"mode", "multiple"}, {"value", 1}})}}),
                     props({{"fontSize", 32}, {"fontWeight", 700}})),
      paragraphStyle("ps_subtitle", "Subtitle", "ps_normal",
                     props({{"spaceAfter", 12}, {"hyphenate", false}}),
                     props({{"fontSize", 16}, {"color", rgb(0.35, 0.35, 0.35)}})),
      paragraphStyle("ps_h1", "Heading 1", "ps_normal",
                     props({{"spaceBefore", 12},
                            {"spaceAfter", 6},
                            {"keepWithNext", true},
                            {"hyphenate", false}}),
                     props({{"fontSize", 20}, {"fontWeight", 700}})),
      paragraphStyle("ps_h2", "Heading 2", "ps_normal",
                     props({{"spaceBefore", 10},
                            {"spaceAfter", 4},
                            {"keepWithNext", true},
                            {"hyphenate", false}}),
                     props({{"fontSize", 15}, {"fontWeight", 700}})),
      paragraphStyle("ps_h3", "Heading 3", "ps_normal",
                     props({{"spaceBefore", 8},
                            {"spaceAfter", 3},
                            {"keepWithNext", true},
                            {"hyphenate", false}}),
                     props({{"fontSize", 12.5}, {"fontWeight", 700}})),
      paragraphStyle("ps_quote", "Quote", "ps_normal",
                     props({{"indentStart", 18}, {"indentEnd", 18}}),
                     props({{"fontStyle", "italic"}, {"fontFamily", FONT_SERIF}})),
      paragraphStyle("ps_caption", "Caption", "ps_normal", props({{"spaceAfter", 4}}),
                     props({{"fontSize", 8.5}, {"fontStyle", "italic"}})),
      paragraphStyle(
          "ps_bullet", "List Bullet", "ps_bullet",
          props({{"list", props({{"type", "bullet"}, {"char", "\u2022"}, {"indent", 14}})},
                 {"spaceAfter", 3}}),
          props({})),
      paragraphStyle("ps_number", "List Number", "ps_number",
                     props({{"list", props({{"type", "number"},
                                            {"format", "decimal"},
                                            {"prefix", ""},
                                            {"suffix", "."},
                                            {"start", 1},
                                            {"indent", 18}})},
                            {"spaceAfter", 3}}),
                     props({})),
  });
}

// Each style sets a single property, leaving the rest of the text's formatting unmentioned.
Value defaultCharacterStyles() {
  return Value::array({
      characterStyle("cs_emphasis", "Emphasis", Value::object({{"fontStyle", "italic"}})),
      characterStyle("cs_strong", "Strong", Value::object({{"fontWeight", 700}})),
      characterStyle("cs_code", "Code", Value::object({{"fontFamily", FONT_MONOSPACE}})),
  });
}

Value defaultSwatches() {
  // Colour components are fractions from 0 to 1. Black is given in CMYK as full black with no
  // other ink, while the other four are RGB.
  return Value::array({
      swatch("sw_black", "Black", cmyk(0, 0, 0, 1)),
      swatch("sw_white", "Paper", rgb(1, 1, 1)),
      swatch("sw_red", "Red", rgb(0.85, 0.12, 0.15)),
      swatch("sw_blue", "Blue", rgb(0.1, 0.3, 0.75)),
      swatch("sw_green", "Green", rgb(0.1, 0.55, 0.25)),
  });
}

}  // namespace brisle::model
