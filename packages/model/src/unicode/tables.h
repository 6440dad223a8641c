#pragma once

// Declarations of the generated property tables (unicode_tables.cpp in the
// build tree). Each property is a two-stage table: INDEX holds, per block of
// 2^BLOCK_SHIFT code points, the number of a block in DATA.

#include <cstddef>
#include <cstdint>

#include "brisle/model/unicode/properties.h"

namespace brisle::model::unicode::tables {

inline constexpr unsigned BLOCK_SHIFT = 7;
inline constexpr std::uint8_t EXTENDED_PICTOGRAPHIC_FLAG = 1;
inline constexpr std::uint8_t EMOJI_PRESENTATION_FLAG = 2;

struct CodePointPair {
  char32_t from;
  char32_t to;
};

struct BracketEntry {
  char32_t cp;
  char32_t pair;
  bool closing;
};

extern const std::uint16_t LINE_BREAK_INDEX[];
extern const std::uint8_t LINE_BREAK_DATA[];
extern const std::uint16_t BIDI_CLASS_INDEX[];
extern const std::uint8_t BIDI_CLASS_DATA[];
extern const std::uint16_t GRAPHEME_BREAK_INDEX[];
extern const std::uint8_t GRAPHEME_BREAK_DATA[];
extern const std::uint16_t GENERAL_CATEGORY_INDEX[];
extern const std::uint8_t GENERAL_CATEGORY_DATA[];
extern const std::uint16_t EAST_ASIAN_WIDTH_INDEX[];
extern const std::uint8_t EAST_ASIAN_WIDTH_DATA[];
extern const std::uint16_t SCRIPT_INDEX[];
extern const std::uint8_t SCRIPT_DATA[];
extern const std::uint16_t EMOJI_FLAGS_INDEX[];
extern const std::uint8_t EMOJI_FLAGS_DATA[];

extern const char SCRIPT_CODES[][5];
extern const std::size_t SCRIPT_CODE_COUNT;
extern const CodePointPair MIRRORING[];
extern const std::size_t MIRRORING_COUNT;
extern const BracketEntry BRACKETS[];
extern const std::size_t BRACKET_COUNT;
extern const CodePointPair UPPERCASE[];
extern const std::size_t UPPERCASE_COUNT;
extern const CodePointPair LOWERCASE[];
extern const std::size_t LOWERCASE_COUNT;

// Looks a code point up in a two-stage table. Values beyond U+10FFFF read
// as the noncharacter U+10FFFF, so no lookup leaves the tables.
inline std::uint8_t lookup(const std::uint16_t* index, const std::uint8_t* data, char32_t cp) {
  if (cp > 0x10FFFF) cp = 0x10FFFF;
  return data[(std::size_t{index[cp >> BLOCK_SHIFT]} << BLOCK_SHIFT) |
              (cp & ((1u << BLOCK_SHIFT) - 1))];
}

}  // namespace brisle::model::unicode::tables
