#pragma once

// UTF-16 helpers for the names and strings of binary Office formats, which
// store text as UTF-16LE code units while the rest of the system speaks
// UTF-8. Unpaired surrogates become U+FFFD, so the result is always valid
// UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brisle::import {

std::string utf16ToUtf8(std::u16string_view text);

// Decodes UTF-16LE bytes; an odd last byte is ignored.
std::u16string utf16LeUnits(std::span<const std::uint8_t> bytes);

// Malformed UTF-8 sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

// Lower case of one code unit for case-insensitive name comparison: ASCII,
// Latin-1, Greek and Cyrillic capitals, the letters container names use.
char16_t lowerCaseUnit(char16_t unit);
std::u16string lowerCased(std::u16string_view text);

}  // namespace brisle::import
