#pragma once

// Helpers shared by the hyphenation tests.

#include <memory>
#include <string>
#include <string_view>

#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/hyphenation/hyphenation.h"
#include "brisle/typeset/hyphenation/hyphenation_loader.h"

namespace brisle::typeset {

// Loads the patterns of `tag` from the build tree's data directory; the
// native loader answers before returning.
inline bool loadNow(const std::string& tag) {
#ifdef __EMSCRIPTEN__
  // The browser build has no loader of its own; under node the tests read
  // the build tree's files directly.
  static const bool installed = [] {
    setHyphenationLoader(std::make_shared<DirectoryHyphenationLoader>(BRISLE_HYPHENATION_DIR));
    return true;
  }();
  (void)installed;
#endif
  bool ok = false;
  loadHyphenation({tag}, [&ok](const HyphenationLoadResult& result) { ok = result.ok(); });
  return ok && hasHyphenation(tag);
}

// "hy-phen-ation" -> "hyphenation".
inline std::string unmarked(std::string_view marked) {
  std::string word;
  for (char c : marked) {
    if (c != '-') word.push_back(c);
  }
  return word;
}

// The UTF-8 text with "-" at every accepted hyphenation point.
inline std::string hyphenateForDisplay(std::string_view utf8, std::string_view tag) {
  const std::u16string text = model::unicode::utf8ToUtf16(utf8);
  std::u16string marked;
  std::size_t copied = 0;
  for (std::size_t point : hyphenationPoints(text, 0, text.size(), tag)) {
    marked.append(text, copied, point - copied);
    marked.push_back(u'-');
    copied = point;
  }
  marked.append(text, copied);
  return model::unicode::utf16ToUtf8(marked);
}

}  // namespace brisle::typeset
