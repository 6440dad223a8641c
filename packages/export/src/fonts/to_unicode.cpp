/*
 * Builds the text of a PDF ToUnicode CMap, which maps two-byte character codes to UTF-16 text so
 * that a reader can search and copy. Pairs are filtered and sorted, then written in blocks between
 * a fixed header and trailer.
 */
#include <algorithm>
#include <cstdio>

#include "brisle/export/font_embedding.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::exporter {

namespace {

constexpr std::size_t ENTRIES_PER_BLOCK = 100;

void appendHex4(std::string& out, std::uint32_t value) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(value & 0xFFFF));
  out += digits;
}

}  // namespace

std::string buildToUnicode(std::vector<CodeText> pairs) {
  std::erase_if(pairs, [](const CodeText& pair) { return pair.text.empty(); });
  // Entries with the same code keep the caller's order, and both are written.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const CodeText& a, const CodeText& b) { return a.code < b.code; });
  std::string out =
      "/CIDInit /ProcSet findresource begin\n"
      "12 dict begin\n"
      "begincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n"
      "1 begincodespacerange\n"
      "<0000> <FFFF>\n"
      "endcodespacerange\n";
  // With 250 pairs the blocks hold 100, 100 and 50 entries; the count in front must match the
  // lines that follow it.
  for (std::size_t block = 0; block < pairs.size(); block += ENTRIES_PER_BLOCK) {
    const std::size_t end = std::min(pairs.size(), block + ENTRIES_PER_BLOCK);
    out += std::to_string(end - block) + " beginbfchar\n";
    for (std::size_t i = block; i < end; ++i) {
      out += '<';
      appendHex4(out, pairs[i].code);
      out += "> <";
      // Text outside the BMP becomes a surrogate pair: U+1F600 is written as D83DDE00.
      for (char16_t unit : model::unicode::utf8ToUtf16(pairs[i].text))
        appendHex4(out, unit);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out +=
      "endcmap\n"
      "CMapName currentdict /CMap defineresource pop\n"
      "end\n"
      "end\n";
  return out;
}

}  // namespace brisle::exporter
