#pragma once

// Base64 and data URIs, as pictures embedded in SVG and metafile output
// carry them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brisle::import {

// The standard alphabet, and "-" and "_" for 62 and 63; every other
// character (padding, line breaks) is skipped.
std::vector<std::uint8_t> base64ToBytes(std::string_view text);
// The standard alphabet with "=" padding.
std::string bytesToBase64(std::span<const std::uint8_t> bytes);

struct DataUri {
  std::string mime;  // lower case; "text/plain" when the URI names none
  std::vector<std::uint8_t> bytes;
};

// "data:" parameters "," data; nothing when the text is not a data URI.
std::optional<DataUri> decodeDataUri(std::string_view text);

}  // namespace brisle::import
