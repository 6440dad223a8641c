#pragma once

// Caret stops for editing: grapheme clusters (UAX #29, from the core's own
// tables so every build stops at the same places) and words (from the
// text-services seam, which knows dictionary breaking and language
// tailorings). Texts are UTF-16 and offsets UTF-16 code units.

#include <cstddef>
#include <string_view>

namespace brisle::model {

struct TextRange {
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The first cluster boundary after the offset; the length at the end.
std::size_t nextGraphemeBoundary(std::u16string_view text, std::size_t offset);
// The last cluster start before the offset, or 0.
std::size_t previousGraphemeBoundary(std::u16string_view text, std::size_t offset);

// The word segment (a word or the space or punctuation between words)
// holding the character at the offset; an empty range at the end.
TextRange wordAt(std::u16string_view text, std::size_t offset, std::string_view lang);
// The end of the first word that ends after the offset, else the length.
std::size_t nextWordEnd(std::u16string_view text, std::size_t offset, std::string_view lang);
// The start of the last word that starts before the offset, else 0.
std::size_t previousWordStart(std::u16string_view text, std::size_t offset, std::string_view lang);

// Where Backspace at the offset deletes back to: a whole cluster when it
// holds an emoji or a flag, otherwise one code point, so that Backspace
// after an accented letter removes only the accent.
std::size_t deleteBackwardBoundary(std::u16string_view text, std::size_t offset);

}  // namespace brisle::model
