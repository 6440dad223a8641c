/*
 * Turns a percent-encoded header value into a path and checks the result as UTF-8, and tests
 * whether a value is plain header text.
 */
#include "lib/x_path_header.h"

#include <cstdint>

#include "lib/utf8.h"

namespace brisle::host {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool isVisibleHeaderText(std::string_view value) {
  for (char c : value) {
    auto byte = static_cast<std::uint8_t>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

std::variant<std::string, DecodeError> decodeXPathHeader(std::string_view value) {
  std::string decoded;
  decoded.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Both digits must exist: "%41" gives 4 * 16 + 1 = 65, "A", while in "a%4" the "%" stays as it
    // is.
    if (value[i] == '%' && i + 2 < value.size()) {
      int high = hexValue(value[i + 1]);
      int low = hexValue(value[i + 2]);
      if (high < 0 || low < 0) return DecodeError{"invalid digit found in string"};
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += value[i];
    }
  }
  // Checked after decoding, because one character may be spread over several escapes, as in
  // "%C3%A9".
  if (std::string error = utf8Error(decoded); !error.empty()) return DecodeError{error};
  return decoded;
}

}  // namespace brisle::host
