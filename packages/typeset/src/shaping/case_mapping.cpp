/*
 * Upper-cases single code points and tests whether a text would change, answering ASCII locally
 * and sending the rest to the text services as UTF-16. Among ASCII letters the language matters
 * for i alone, so the tag is parsed only when that letter turns up.
 */
#include "shaping/case_mapping.h"

#include <string>

#include "brisle/model/text_services.h"
#include "brisle/model/unicode/utf.h"

namespace brisle::typeset::shaping {

namespace {

constexpr char32_t CAPITAL_I_WITH_DOT_ABOVE = U'\u0130';

// Turkish and Azerbaijani map i to İ; no other language changes how ASCII
// letters upper-case.
bool isTurkic(std::string_view lang) {
  // With no hyphen or underscore, find_first_of gives npos and the whole tag is kept, so "az-Latn"
  // and "AZ" both end up as "az".
  const std::string_view primary = lang.substr(0, lang.find_first_of("-_"));
  std::string lower(primary);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower == "tr" || lower == "tur" || lower == "az" || lower == "aze";
}

bool isAscii(std::u16string_view text) {
  for (char16_t u : text) {
    if (u >= 0x80) return false;
  }
  return true;
}

}  // namespace

void appendUpperCase(char32_t cp, std::string_view lang, std::vector<char32_t>& out) {
  if (cp < 0x80) {
    if (cp >= 'a' && cp <= 'z') {
      out.push_back(cp == 'i' && isTurkic(lang) ? CAPITAL_I_WITH_DOT_ABOVE : cp - 'a' + 'A');
    } else {
      out.push_back(cp);
    }
    return;
  }
  std::u16string source;
  model::unicode::appendUtf16(source, cp);
  const std::u16string upper = model::textServices().toUpper(source, lang);
  for (std::size_t i = 0; i < upper.size();) {
    const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(upper, i);
    out.push_back(d.cp);
    i += d.length;
  }
}

bool changesWhenUpperCased(std::u16string_view text, std::string_view lang) {
  if (isAscii(text)) {
    for (char16_t u : text) {
      if (u >= 'a' && u <= 'z') return true;
    }
    return false;
  }
  return model::textServices().toUpper(text, lang) != text;
}

}  // namespace brisle::typeset::shaping
