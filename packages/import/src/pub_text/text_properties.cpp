/*
 * Turns the property blocks of Publisher text into character and paragraph records of the model.
 * Character lists are written straight into the caller's object builder, while paragraph lists are
 * first gathered in a ParaPropertySet, from which finishPara derives the list and drop cap once
 * the lists have been merged. Font and colour indexes are looked up in tables that the decoder
 * holds by reference. A value that cannot be resolved leaves its property unset or takes a
 * default, and unresolved colours and unknown number formats also go into the import report.
 */
#include "pub_text/text_properties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "brisle/model/schema.h"
#include "brisle/model/text.h"
#include "pub_text/symbol_fonts.h"

namespace brisle::import::quill {

namespace {

using model::Value;

// 914400 EMU to the inch divided by 72 points. It is a double so that dividing an integer by it
// keeps the fraction.
constexpr double EMU_PER_POINT = 12700;
// Indexes from here up, those with the top bit set, mean that no colour is given; they are not
// reported as unresolved.
constexpr std::uint32_t NO_COLOR_INDEX = 0x80000000u;
constexpr std::uint32_t SCHEME_COLOR_TAG = 8;
// Stops are counted as they are read, before sorting, so the ones kept are the first in the block
// and not the leftmost.
constexpr std::size_t MAX_TAB_STOPS = 64;
constexpr std::uint32_t MAX_DROP_CAP_LINES = 20;
constexpr std::uint32_t MAX_DROP_CAP_CHARS = 50;

constexpr const char* COLOR_UNRESOLVED_MESSAGE =
    "Some text colours could not be resolved and use the default colour.";
constexpr const char* NUMBER_FORMAT_MESSAGE =
    "Some list numbering formats are not supported and were imported as decimal numbers.";

double roundTo3(double value) {
  return std::round(value * 1000) / 1000;
}

// A flag is set by a block without payload as well as by a non-zero value;
// the payload-less type 0x02 clears it.
constexpr std::uint8_t FLAG_OFF_BLOCK_TYPE = 0x02;

// The type test has to come first: a clearing block without payload would otherwise be taken as
// set by the next line.
bool flagValue(const PubBlock& block) {
  if (block.type == FLAG_OFF_BLOCK_TYPE) return false;
  if (block.payload == PubPayload::None || block.payload == PubPayload::Unrecognised) return true;
  return block.value != 0;
}

// Only the low byte counts, and several codes share a name. An unknown code gives "other", which
// keeps it distinct from text without underline.
const char* underlineName(std::uint32_t value) {
  switch (value & 0xFF) {
    case 0:
      return "none";
    case 1:
      return "single";
    case 2:
      return "words";
    case 3:
      return "double";
    case 4:
    case 17:
      return "dotted";
    case 6:
      return "thick";
    case 7:
    case 18:
    case 21:
    case 22:
      return "dash";
    case 9:
    case 19:
      return "dotDash";
    case 10:
    case 20:
      return "dotDotDash";
    case 11:
    case 16:
      return "wave";
    case 23:
      return "doubleWave";
    default:
      return "other";
  }
}

// The font index of block 36: among the children with id at most 4 whose
// first child is a scalar, the smallest id wins.
std::optional<std::uint32_t> fontIndex(const PubBlock& block) {
  // Points into block.children, so it is valid only as long as the block. The strict comparison
  // below lets the first of two equal ids win. The index found is not checked here; callers
  // compare it with the size of the font table.
  const PubBlock* best = nullptr;
  for (const auto& child : block.children) {
    if (child.id > 4 || child.children.empty() || !child.children.front().isScalar()) continue;
    if (best == nullptr || child.id < best->id) best = &child;
  }
  if (best == nullptr) return std::nullopt;
  return best->children.front().value;
}

// Null for an unknown code makes addParaProperties leave "align" alone, so a value from an earlier
// list survives.
const char* alignName(std::uint32_t value) {
  switch (value & 0xFF) {
    case 0:
      return "left";
    case 1:
      return "right";
    case 2:
      return "center";
    case 3:
    case 6:
      return "justify";
    default:
      return nullptr;
  }
}

// Stops lie two levels down: groups with id 40 hold the stops, and each stop has its position in
// field 0 and its alignment in field 1. A stop without a scalar position is dropped, and one
// without alignment is a left stop. A block without usable stops gives an empty array, which still
// replaces the stops of an earlier list.
Value tabStops(const PubBlock& block) {
  struct Stop {
    double position;
    const char* align;
  };
  std::vector<Stop> stops;
  for (const auto& group : block.children) {
    if (group.id != 40) continue;
    for (const auto& stop : group.children) {
      // Leaves only the inner loop; later groups are still entered but stop here at once, as the
      // count no longer changes.
      if (stops.size() >= MAX_TAB_STOPS) break;
      const PubBlock* position = field(stop.children, 0);
      if (position == nullptr || !position->isScalar()) continue;
      const PubBlock* alignment = field(stop.children, 1);
      const char* align = "left";
      switch (alignment != nullptr ? alignment->value & 0xFF : 0) {
        case 1:
          align = "right";
          break;
        case 2:
          align = "center";
          break;
        case 3:
          align = "decimal";
          break;
        default:
          break;
      }
      stops.push_back({emuToPoints(position->signedValue()), align});
    }
  }
  // Stable, so stops at the same position keep the order in which they were read.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.position < b.position; });
  std::vector<Value> records;
  records.reserve(stops.size());
  for (const auto& stop : stops) {
    records.push_back(
        Value::object({{"position", stop.position}, {"align", stop.align}, {"leader", ""}}));
  }
  return Value::array(std::move(records));
}

// The low two bits choose the unit. With 2 the rest counts lines in steps of 1/96 point: 1219202
// gives 1219200 / (96 * 12700) = 1 line. Otherwise bit 0 is dropped and the rest is eighths of an
// EMU: 1219200 / 8 / 12700 = 12 points.
Value lineSpacing(std::uint32_t v) {
  if ((v & 3) == 2) {
    return Value::object(
        {{"mode", "lines"}, {"value", roundTo3((v - 2.0) / (96 * EMU_PER_POINT))}});
  }
  return Value::object({{"mode", "points"}, {"value", ((v - (v & 1)) / 8.0) / EMU_PER_POINT}});
}

// Null tells finishPara to fall back to decimal and report it.
const char* numberFormatName(std::uint32_t format) {
  switch (format) {
    case 0:
    case 22:
      return "decimal";
    case 1:
      return "upperRoman";
    case 2:
      return "lowerRoman";
    case 3:
      return "upperAlpha";
    case 4:
      return "lowerAlpha";
    default:
      return nullptr;
  }
}

// Gives the text before and after the number, so code 1 turns 3 into "(3)". A missing value
// becomes ~0u, which matches no case and ends in the default without punctuation.
std::pair<const char*, const char*> numberPunctuation(std::optional<std::uint32_t> value) {
  switch (value.value_or(~0u)) {
    case 0:
      return {"", ")"};
    case 1:
      return {"(", ")"};
    case 2:
      return {"", "."};
    case 4:
      return {"", "]"};
    case 5:
      return {"", ":"};
    case 6:
      return {"[", "]"};
    case 7:
      return {"- ", " -"};
    case 8:
      return {"", "\xE3\x80\x81"};
    default:
      return {"", ""};
  }
}

}  // namespace

// For example, 457200 EMU are 36 points. The sign is kept, so hanging indents stay negative.
double emuToPoints(std::int64_t emu) {
  return roundTo3(static_cast<double>(emu) / EMU_PER_POINT);
}

// Only references are stored: the context and both tables must outlive the decoder.
PropertyDecoder::PropertyDecoder(const PubTextContext& context,
                                 const std::vector<std::string>& fonts,
                                 const std::vector<std::uint32_t>& colors)
    : context_(context), fonts_(fonts), colors_(colors) {}

// Returns null silently when no colour is given, but with a report when the index is past the
// table, the tag is unknown or the scheme lookup yields nothing. Callers skip null, so the colour
// set earlier stays.
Value PropertyDecoder::resolveTextColor(std::uint32_t index) const {
  if (index >= NO_COLOR_INDEX) return nullptr;
  Value color;
  if (index < colors_.size()) {
    const std::uint32_t raw = colors_[index];
    const std::uint32_t tag = raw >> 24;
    // The top byte tells the kind of entry. A scheme entry passes its low 24 bits to the context's
    // resolver, if there is one; tag 0 is a plain colour with red in the lowest byte, so
    // 0x000080FF is red 1, green 128/255, blue 0.
    if (tag == SCHEME_COLOR_TAG && context_.resolveColor) {
      color = context_.resolveColor(raw & 0xFFFFFF);
    } else if (tag == 0) {
      color = model::rgbColor((raw & 0xFF) / 255.0, ((raw >> 8) & 0xFF) / 255.0,
                              ((raw >> 16) & 0xFF) / 255.0);
    }
  }
  if (color.isNull()) {
    context_.report.add(ReportSeverity::Approx, "text.color.unresolved", COLOR_UNRESOLVED_MESSAGE);
  }
  return color;
}

// Properties absent from the list are left untouched, which lets callers lay one list over
// another. The same holds for specialKind: it is written only when block 0 occurs, so the caller
// must initialise it.
void PropertyDecoder::addCharProperties(const PubBlockList& list, model::ObjectBuilder& props,
                                        std::uint32_t& specialKind) const {
  for (const auto& block : list) {
    switch (block.id) {
      case 0:
        specialKind = block.value;
        break;
      case 2:
        props.set("bold", flagValue(block));
        break;
      case 3:
        props.set("italic", flagValue(block));
        break;
      case 4:
        props.set("outline", flagValue(block));
        break;
      case 5:
        props.set("shadow", flagValue(block));
        break;
      case 12:
        // A zero size is ignored rather than set, and 152400 EMU become 12 points.
        if (block.value != 0) props.set("sizePt", roundTo3(block.value / EMU_PER_POINT));
        break;
      case 15:
        // Any value but 1 and 2 writes "none" explicitly, which cancels a raised or lowered
        // position from an earlier list.
        props.set("superSub", block.value == 1 ? "super" : block.value == 2 ? "sub" : "none");
        break;
      case 18: {
        const std::uint32_t id = block.value & 0xFFFF;
        // These ids have zero in the low ten bits, where a Windows language id holds its primary
        // language, so they name no particular language.
        if (id != 0 && id != 1024 && id != 2048 && id != 3072) props.set("lang", languageTag(id));
        break;
      }
      case 19:
        props.set("smallCaps", flagValue(block));
        break;
      case 20:
        props.set("allCaps", flagValue(block));
        break;
      case 22:
        props.set("emboss", flagValue(block));
        break;
      case 23:
        props.set("engrave", flagValue(block));
        break;
      case 30:
        props.set("underline", underlineName(block.value));
        break;
      case 32:
        // The scale is stored in tenths: 1000 becomes 100. Zero and negative values are ignored.
        if (block.signedValue() > 0) props.set("scale", block.signedValue() / 10.0);
        break;
      case 36:
        if (const auto index = fontIndex(block); index && *index < fonts_.size()) {
          props.set("fontName", fonts_[*index]);
        }
        break;
      case 46:
        if (Value color = resolveTextColor(block.value); !color.isNull()) props.set("color", color);
        break;
      case 68:
        // The same property as block 46, with the index one level down in field 0. If a list holds
        // both, the later one that resolves wins.
        if (const PubBlock* child = field(block.children, 0); child != nullptr) {
          if (Value color = resolveTextColor(child->value); !color.isNull())
            props.set("color", color);
        }
        break;
      default:
        break;
    }
  }
}

// Finished values go directly into set.direct; those that finishPara has to combine stay raw in
// the optional fields, where empty means that no list has given them.
void PropertyDecoder::addParaProperties(const PubBlockList& list, ParaPropertySet& set) const {
  for (const auto& block : list) {
    const std::int32_t emu = block.signedValue();
    switch (block.id) {
      case 3:
        set.bulletFont = block.value;
        break;
      case 4:
        if (const char* align = alignName(block.value)) set.direct.set("align", align);
        break;
      case 6:
        set.listIndent = emu;
        break;
      case 8:
        set.dropCapLines = block.value;
        break;
      case 12:
        // Kept twice: as a property of its own and as the fallback for the list indent in
        // finishPara.
        set.firstLineIndent = emu;
        set.direct.set("firstLineIndentPt", emuToPoints(emu));
        break;
      case 13:
        set.direct.set("leftIndentPt", emuToPoints(emu));
        break;
      case 14:
        set.direct.set("rightIndentPt", emuToPoints(emu));
        break;
      case 18:
        // Negative spacing is raised to zero.
        set.direct.set("spaceBeforePt", emuToPoints(std::max(emu, 0)));
        break;
      case 19:
        set.direct.set("spaceAfterPt", emuToPoints(std::max(emu, 0)));
        break;
      case 21:
        set.listStart = block.value;
        break;
      case 25:
        set.styleIndex = block.value;
        break;
      case 45:
        set.dropCapChars = block.value;
        break;
      case 50:
        set.direct.set("tabStops", tabStops(block));
        break;
      case 52:
        set.direct.set("lineSpacing", lineSpacing(block.value));
        break;
      case 87:
        if (const PubBlock* format = field(block.children, 0)) set.numberFormat = format->value;
        // Block 87 makes the paragraph a list. Resetting to 0 first means a numbered list replaces
        // a bullet from an earlier list, whereas the number format keeps its earlier value when
        // field 0 is absent.
        set.bulletChar = 0;
        if (const PubBlock* bullet = field(block.children, 1)) set.bulletChar = bullet->value;
        break;
      case 88:
        set.numberPunctuation = block.value;
        break;
      default:
        break;
    }
  }
}

// The code is returned unchanged unless the index leads to a known symbol font. The result may
// still be no valid character; finishPara checks that.
char32_t PropertyDecoder::bulletCharacter(std::uint32_t code,
                                          std::optional<std::uint32_t> fontIndex) const {
  if (!fontIndex || *fontIndex >= fonts_.size()) return static_cast<char32_t>(code);
  const std::optional<SymbolFont> font = symbolFontOf(fonts_[*fontIndex]);
  if (!font) return static_cast<char32_t>(code);
  // Symbol fonts are also addressed through the private-use page F0xx.
  if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
  // Beyond the table the code is taken as Unicode already; looking it up would give 0 and turn it
  // into a plain bullet.
  if (code > 0xFF) return static_cast<char32_t>(code);
  const char32_t mapped = symbolToUnicode(*font, static_cast<char32_t>(code));
  // A picture bullet with no Unicode equivalent still reads as a bullet.
  return mapped != 0 ? mapped : U'\u2022';
}

// Works on its own set, since build() consumes the builder. An empty bulletChar means no list, 0 a
// numbered list and anything else a bullet.
ParaFormatting PropertyDecoder::finishPara(ParaPropertySet set) const {
  if (set.bulletChar.has_value()) {
    // The list indent wins even when it is zero. Otherwise the size of the first-line indent
    // serves: -228600 EMU give 18 points.
    const double indent = set.listIndent ? std::abs(emuToPoints(*set.listIndent))
                                         : std::abs(emuToPoints(set.firstLineIndent.value_or(0)));
    if (*set.bulletChar != 0) {
      const char32_t code = bulletCharacter(*set.bulletChar, set.bulletFont);
      // Surrogates and values above 0x10FFFF are not characters and have no UTF-8 form, so U+FFFD
      // takes their place.
      const bool valid = code < 0x110000 && (code < 0xD800 || code > 0xDFFF);
      set.direct.set("list", Value::object({{"type", "bullet"},
                                            {"char", model::toUtf8(valid ? code : U'\uFFFD')},
                                            {"indentPt", indent}}));
    } else {
      // A missing format counts as 0, decimal, and is not reported; only an unknown one is.
      const char* format = numberFormatName(set.numberFormat.value_or(0));
      if (format == nullptr) {
        format = "decimal";
        context_.report.add(ReportSeverity::Approx, "text.list.numberFormat",
                            NUMBER_FORMAT_MESSAGE);
      }
      const auto [prefix, suffix] = numberPunctuation(set.numberPunctuation);
      set.direct.set("list", Value::object({{"type", "number"},
                                            {"format", format},
                                            {"prefix", prefix},
                                            {"suffix", suffix},
                                            {"start", set.listStart.value_or(1)},
                                            {"indentPt", indent}}));
    }
  }
  // A height of one line is no drop cap. Missing or zero characters become 1, and a request for 25
  // lines and 80 characters is cut to 20 and 50.
  if (set.dropCapLines.value_or(0) > 1) {
    const std::uint32_t chars =
        std::clamp<std::uint32_t>(set.dropCapChars.value_or(1), 1, MAX_DROP_CAP_CHARS);
    set.direct.set("dropCap",
                   Value::object({{"lines", std::min(*set.dropCapLines, MAX_DROP_CAP_LINES)},
                                  {"chars", chars}}));
  }
  ParaFormatting formatting;
  formatting.props = std::move(set.direct).build();
  formatting.styleIndex = set.styleIndex;
  return formatting;
}

}  // namespace brisle::import::quill
