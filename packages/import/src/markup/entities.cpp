// Character references and named entities. The named set is the one that
// real documents use: the XML five, the Latin-1 names, and the typographic
// and symbol names that word processors and web pages write most.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "brisle/import/markup.h"
#include "brisle/model/unicode/utf.h"
#include "text/windows_1252.h"

namespace brisle::import {
namespace {

struct NamedEntity {
  std::string_view name;
  char32_t codePoint;
};

// U+00A0..U+00FF in order.
constexpr std::array<std::string_view, 96> LATIN1_NAMES = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

constexpr NamedEntity OTHER_ENTITIES[] = {
    {"amp", U'&'},     {"lt", U'<'},       {"gt", U'>'},       {"quot", U'"'},
    {"apos", U'\''},   {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"bdquo", 0x201E}, {"hellip", 0x2026}, {"bull", 0x2022},   {"trade", 0x2122},
    {"euro", 0x20AC},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030},
    {"prime", 0x2032}, {"Prime", 0x2033},  {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"ensp", 0x2002},  {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},
    {"zwj", 0x200D},   {"lrm", 0x200E},    {"rlm", 0x200F},    {"OElig", 0x0152},
    {"oelig", 0x0153}, {"Scaron", 0x0160}, {"scaron", 0x0161}, {"Yuml", 0x0178},
    {"fnof", 0x0192},  {"circ", 0x02C6},   {"tilde", 0x02DC},  {"larr", 0x2190},
    {"rarr", 0x2192},  {"uarr", 0x2191},   {"darr", 0x2193},   {"harr", 0x2194},
    {"minus", 0x2212}, {"le", 0x2264},     {"ge", 0x2265},     {"ne", 0x2260},
    {"infin", 0x221E}, {"alpha", 0x03B1},  {"beta", 0x03B2},   {"gamma", 0x03B3},
    {"delta", 0x03B4}, {"pi", 0x03C0},     {"mu", 0x03BC},     {"Omega", 0x03A9},
    {"check", 0x2713}, {"star", 0x2606},
};

constexpr std::size_t LONGEST_ENTITY_NAME = 6;

// Every reference tries up to LONGEST_ENTITY_NAME names, so a page of
// nothing but references asks millions of times: the names are looked up in
// a table built once. Where the two lists share a name the Latin-1 one wins.
std::optional<char32_t> namedEntity(std::string_view name) {
  static const std::unordered_map<std::string_view, char32_t> names = [] {
    std::unordered_map<std::string_view, char32_t> table;
    for (std::size_t i = 0; i < LATIN1_NAMES.size(); ++i)
      table.emplace(LATIN1_NAMES[i], static_cast<char32_t>(0xA0 + i));
    for (const NamedEntity& entity : OTHER_ENTITIES)
      table.emplace(entity.name, entity.codePoint);
    return table;
  }();
  const auto found = names.find(name);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A numeric reference's code point after the replacements that browsers
// make: nothing usable becomes U+FFFD, the C1 range reads as Windows-1252.
char32_t referencedCodePoint(std::uint32_t value, bool overflow) {
  if (overflow || value == 0 || value > 0x10FFFF) return 0xFFFD;
  if (value >= 0x80 && value <= 0x9F) return windows1252CodePoint(static_cast<std::uint8_t>(value));
  return value;
}

// Decodes the reference that starts with "&" at `at`; returns the number of
// bytes consumed, 0 when nothing known starts there.
std::size_t decodeReference(std::string_view text, std::size_t at, std::string& out) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digitsStart = i;
    std::uint32_t value = 0;
    bool overflow = false;
    while (i < text.size()) {
      const int digit =
          hex ? hexDigitValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
      if (digit < 0) break;
      value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      if (value > 0x10FFFF) {
        overflow = true;
        value = 0x110000;
      }
      ++i;
    }
    if (i == digitsStart || i >= text.size() || text[i] != ';') return 0;
    model::unicode::appendUtf8(out, referencedCodePoint(value, overflow));
    return i + 1 - at;
  }
  std::size_t nameEnd = i;
  while (nameEnd < text.size() && nameEnd - i < LONGEST_ENTITY_NAME && isAsciiAlnum(text[nameEnd]))
    ++nameEnd;
  // The longest known name wins, so "&notin" reads as "¬in" when "notin" is
  // unknown; the semicolon is optional.
  for (std::size_t end = nameEnd; end > i; --end) {
    if (auto codePoint = namedEntity(text.substr(i, end - i))) {
      model::unicode::appendUtf8(out, *codePoint);
      if (end < text.size() && text[end] == ';') ++end;
      return end - at;
    }
  }
  return 0;
}

}  // namespace

std::string decodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    const std::size_t consumed = decodeReference(text, amp, out);
    if (consumed == 0) {
      out.push_back('&');
      i = amp + 1;
    } else {
      i = amp + consumed;
    }
  }
  return out;
}

}  // namespace brisle::import
