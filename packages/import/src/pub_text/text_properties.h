#pragma once

// Decoding the property lists of the text stream into Publisher-side
// character and paragraph properties. A character formatting is a record of
// plain values plus the special-character kind that marks object anchors and
// field characters; a paragraph formatting carries its style index beside
// the properties, since that chooses the paragraph's style rather than
// formatting it.
//
// Lists are decoded in two steps so that the style sheet can lay one list
// over another before the derived records (lists, drop caps) are built.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "brisle/import/pub/pub_blocks.h"
#include "brisle/import/pub/pub_text.h"
#include "brisle/model/value.h"

namespace brisle::import::quill {

inline constexpr std::uint32_t SPECIAL_OBJECT_ANCHOR = 2;
inline constexpr std::uint32_t SPECIAL_FIELD = 5;

struct CharFormatting {
  model::Value props = model::Value::object();
  std::uint32_t specialKind = 0;

  friend bool operator==(const CharFormatting& a, const CharFormatting& b) {
    return a.specialKind == b.specialKind && a.props == b.props;
  }
};

struct ParaFormatting {
  model::Value props = model::Value::object();
  std::optional<std::uint32_t> styleIndex;
};

using CharFormattingPtr = std::shared_ptr<const CharFormatting>;
using ParaFormattingPtr = std::shared_ptr<const ParaFormatting>;

// Paragraph properties as read, before the list and drop cap are derived.
struct ParaPropertySet {
  model::ObjectBuilder direct;
  std::optional<std::int32_t> listIndent;
  std::optional<std::uint32_t> dropCapLines;
  std::optional<std::uint32_t> dropCapChars;
  std::optional<std::uint32_t> listStart;
  std::optional<std::uint32_t> styleIndex;
  std::optional<std::uint32_t> numberFormat;
  std::optional<std::uint32_t> bulletChar;
  std::optional<std::uint32_t> bulletFont;  // font index; symbol fonts are mapped to Unicode
  std::optional<std::uint32_t> numberPunctuation;
  std::optional<std::int32_t> firstLineIndent;
};

// The language tag of a Windows language id, empty when unknown.
std::string languageTag(std::uint32_t languageId);

// EMU to points, rounded to 0.001.
double emuToPoints(std::int64_t emu);

class PropertyDecoder {
 public:
  PropertyDecoder(const PubTextContext& context, const std::vector<std::string>& fonts,
                  const std::vector<std::uint32_t>& colors);

  // Adds the character properties of `list` to `props` (later ones win).
  void addCharProperties(const PubBlockList& list, model::ObjectBuilder& props,
                         std::uint32_t& specialKind) const;
  void addParaProperties(const PubBlockList& list, ParaPropertySet& set) const;
  ParaFormatting finishPara(ParaPropertySet set) const;

 private:
  model::Value resolveTextColor(std::uint32_t index) const;
  char32_t bulletCharacter(std::uint32_t code, std::optional<std::uint32_t> fontIndex) const;

  const PubTextContext& context_;
  const std::vector<std::string>& fonts_;
  const std::vector<std::uint32_t>& colors_;
};

}  // namespace brisle::import::quill
