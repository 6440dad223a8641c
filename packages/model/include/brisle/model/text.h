#pragma once

// The text of stories: the special characters and fields that run text may
// hold, positions inside a story, and the run normalisation that every text
// edit ends with.
//
// Run text is stored as UTF-8, but every offset the core exchanges (carets,
// selections, layout lines, hit tests) counts UTF-16 code units, so that a
// character outside the Basic Multilingual Plane counts 2. The helpers below
// convert between the two without building UTF-16 strings.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/value.h"

namespace brisle::model {

// Characters with a meaning of their own inside run text.
inline constexpr char32_t LINE_BREAK = U'\u2028';
inline constexpr char32_t COLUMN_BREAK = U'\u000B';
inline constexpr char32_t FRAME_BREAK = U'\u000C';
inline constexpr char32_t TAB = U'\u0009';
inline constexpr char32_t FIELD = U'\uFFFC';
inline constexpr char32_t NBSP = U'\u00A0';
inline constexpr char32_t SOFT_HYPHEN = U'\u00AD';

// Separates paragraphs when text is exchanged as one plain string.
inline constexpr char32_t PARAGRAPH_SEPARATOR = U'\u000A';

// The text of every field run: U+FFFC in UTF-8.
inline constexpr std::string_view FIELD_TEXT = "\xEF\xBF\xBC";

// What a field run shows; stored in the run's `field` member by name.
enum class FieldKind { PageNumber, PageCount, Date, Title };

inline constexpr std::array<std::string_view, 4> FIELD_KIND_NAMES = {"pageNumber", "pageCount",
                                                                     "date", "title"};

std::string_view fieldKindName(FieldKind kind);
std::optional<FieldKind> parseFieldKind(std::string_view name);

// UTF-8 encoding of one code point (surrogates in the generalised form).
std::string toUtf8(char32_t codePoint);

// Number of UTF-16 code units of UTF-8 text.
std::size_t utf16Length(std::string_view utf8);

// Byte index of the UTF-16 offset in UTF-8 text. Offsets past the end give
// the text's size; an offset inside a surrogate pair gives the start of that
// character, since UTF-8 cannot split it.
std::size_t utf8IndexOfUtf16(std::string_view utf8, std::size_t utf16Offset);

// A place in a story: a paragraph index and an offset in UTF-16 code units
// into the paragraph's text.
struct TextPosition {
  std::size_t para = 0;
  std::size_t offset = 0;

  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct OrderedPositions {
  TextPosition start;
  TextPosition end;
};

// The concatenation of the paragraph's run texts (UTF-8).
std::string paragraphText(const Value& paragraph);
// Length of the paragraph text in UTF-16 code units.
std::size_t paragraphLength(const Value& paragraph);
// Paragraph texts joined by U+000A.
std::string storyText(const Value& story);

// Negative, zero or positive as a lies before, at or after b.
int comparePositions(const TextPosition& a, const TextPosition& b);
OrderedPositions orderPositions(const TextPosition& a, const TextPosition& b);
// Puts the paragraph into the story's range and the offset into that
// paragraph's text.
TextPosition clampPosition(const Value& story, const TextPosition& position);
// The last paragraph at its full length.
TextPosition storyEnd(const Value& story);

// A field run is one whose `field` member names what it shows.
bool isFieldRun(const Value& run);

// Drops empty runs, merges neighbours that format alike and keeps at least
// one run, so that equal text always has the same run structure. Returns the
// paragraph itself (same node) when it is already normal.
Value normalizeRuns(const Value& paragraph);

}  // namespace brisle::model
