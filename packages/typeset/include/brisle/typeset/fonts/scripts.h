#pragma once

// Script classification of code points for font fallback and segmentation.
// Script codes are four-letter ISO 15924 codes ("Latn", "Hani", …); "Zyyy"
// (common), "Zinh" (inherited) and "Zzzz" (unknown) are the common scripts.

#include <string_view>

namespace brisle::typeset {

// The script of a code point: a fixed range table for the scripts that font
// fallback distinguishes, then, from U+2000 up, the Unicode Script property
// for a few more; everything else is "Zyyy". The view is of static storage.
std::string_view scriptOf(char32_t codePoint);

bool isCommonScript(std::string_view script);

// The Unicode Emoji_Presentation property (shown as emoji by default).
bool hasEmojiPresentation(char32_t codePoint);

}  // namespace brisle::typeset
