#pragma once

// Upper-casing for "allCaps" and small variants. Mappings are
// language-sensitive and may lengthen the text (German sharp s becomes
// "SS"), so they go through the platform's text services; ASCII, by far the
// most common case, is answered here with the same result, because a
// platform call per code point would cost more than shaping it.

#include <string_view>
#include <vector>

namespace brisle::typeset::shaping {

// Appends the upper-case form of one code point in the language.
void appendUpperCase(char32_t cp, std::string_view lang, std::vector<char32_t>& out);

// Whether the text changes when upper-cased in the language.
bool changesWhenUpperCased(std::u16string_view text, std::string_view lang);

}  // namespace brisle::typeset::shaping
