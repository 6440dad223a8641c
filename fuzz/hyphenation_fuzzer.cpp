// Pattern-set bytes from outside: a set either refuses to load or
// hyphenates words without reading or writing out of range. The first byte
// picks a word, the rest is the set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "brisle/typeset/hyphenation/pattern_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::typeset;
  if (size < 1) return 0;
  static const std::u16string WORDS[] = {u"hyphenation", u"Silbentrennung", u"abcdefghijkl",
                                         u"\u0930\u093E\u0937\u094D\u091F\u094D\u0930",
                                         std::u16string(200, u'e')};
  const std::u16string& word = WORDS[data[0] % (sizeof(WORDS) / sizeof(WORDS[0]))];
  try {
    const PatternSet set = PatternSet::fromBytes({data + 1, size - 1});
    std::vector<std::size_t> offsets;
    set.hyphenationOffsets(word, 5, offsets);
    for (std::size_t offset : offsets) {
      if (offset >= word.size()) __builtin_trap();
    }
  } catch (const HyphenationDataError&) {
  }
  return 0;
}
