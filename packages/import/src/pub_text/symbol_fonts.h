#pragma once

// Symbol fonts draw pictures and Greek letters at the places of Latin
// letters, so their text reads as nonsense in any other font. Each table
// gives, for the character codes 32 to 255, the Unicode character the glyph
// shows, or 0 where Unicode has none; such characters need the font itself.

#include <optional>
#include <string_view>

namespace brisle::import::quill {

enum class SymbolFont { Wingdings, Wingdings2, Wingdings3, Webdings, Symbol };

// The symbol font of a font name (compared lower-cased, runs of white space
// as one space), or nothing.
std::optional<SymbolFont> symbolFontOf(std::string_view fontName);

// The Unicode character of a code 32..255 in the font, 0 when it has none
// (or the code lies outside the table).
char32_t symbolToUnicode(SymbolFont font, char32_t code);

}  // namespace brisle::import::quill
