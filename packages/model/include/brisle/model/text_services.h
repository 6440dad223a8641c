#pragma once

// The text-services seam: the locale-dependent text operations that the
// core leaves to the platform. Natively they come from ICU; the WebAssembly
// build installs a bridge to the browser's Intl and TextDecoder. Everything
// that must answer identically in both builds (grapheme clusters, line
// breaking, bidi, character properties) stays in the core instead.
//
// Texts are UTF-16 where the engine works in UTF-16 offsets and UTF-8
// elsewhere. Language tags are BCP 47; an empty tag means the default
// locale. No operation fails: an unknown tag falls back to the root rules.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::model {

// One segment of a word segmentation; segments tile the text. `wordLike`
// marks words (letters, numbers, dictionary words), as opposed to spaces and
// punctuation.
struct WordSegment {
  std::size_t start = 0;  // UTF-16 offset
  std::size_t end = 0;
  bool wordLike = false;
};

class TextServices {
 public:
  virtual ~TextServices() = default;

  // UAX #29 word segmentation with dictionary breaking for Thai, Lao, Khmer
  // and Myanmar, tailored to the language where the platform has rules.
  virtual std::vector<WordSegment> wordSegments(std::u16string_view text,
                                                std::string_view lang) = 0;

  // Full, language-sensitive case mappings (German sharp s upper-cases to
  // "SS", Turkish dotted i, and so on); the result may be longer.
  virtual std::u16string toUpper(std::u16string_view text, std::string_view lang) = 0;
  virtual std::u16string toLower(std::u16string_view text, std::string_view lang) = 0;

  // The separator in the number 1.5 as the locale writes it; "." when the
  // tag is not valid.
  virtual std::string decimalSeparator(std::string_view lang) = 0;

  // A date in the locale's default numeric format (year, month and day),
  // month 1 to 12.
  virtual std::string numericDate(int year, int month, int day, std::string_view lang) = 0;

  // Compares two UTF-8 texts by the locale's collation: negative, zero or
  // positive.
  virtual int collate(std::string_view a, std::string_view b, std::string_view lang) = 0;

  // Decodes bytes in a legacy encoding named by its WHATWG label
  // ("windows-1252", "shift_jis", "macintosh", ...); nothing when the
  // platform has no decoder for it.
  virtual std::optional<std::u16string> decodeLegacy(std::string_view bytes,
                                                     std::string_view encoding) = 0;
};

// The active implementation: the platform's unless one was installed.
TextServices& textServices();

// Installs an implementation (the browser bridge, or a test double); the
// caller keeps it alive while installed. nullptr restores the platform's.
void setTextServices(TextServices* services);

}  // namespace brisle::model
