#pragma once

// Small text helpers shared by the SVG readers: XML white space, ASCII
// case folding and the local part of a prefixed name.

#include <string>
#include <string_view>
#include <vector>

namespace brisle::import::svg {

inline bool isSvgSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimSvgSpace(std::string_view text);
std::string asciiLower(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// "svg:rect" → "rect".
std::string_view localName(std::string_view name);

// Runs of white space become one space; the ends are trimmed.
std::string collapseWhiteSpace(std::string_view text);

// Parts separated by white space and/or commas; empty parts are dropped.
std::vector<std::string_view> splitList(std::string_view text);

}  // namespace brisle::import::svg
