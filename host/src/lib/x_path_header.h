#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace brisle::host {

// Decodes the percent-encoded target path that the editor sends with
// `write_file`. "%" followed by two hexadecimal digits becomes one byte; a "%"
// too close to the end is kept literally. The result must be UTF-8. On failure
// the error text is returned instead of the path.
struct DecodeError {
  std::string message;
};
std::variant<std::string, DecodeError> decodeXPathHeader(std::string_view value);

// True when every byte is visible ASCII, a space or a tab, the only bytes a
// header value may carry as text.
bool isVisibleHeaderText(std::string_view value);

}  // namespace brisle::host
