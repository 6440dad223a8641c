#pragma once

// Strings of metafile text records, decoded to UTF-8.

#include <cstdint>
#include <span>
#include <string>

namespace brisle::import::metafile {

// The WHATWG name of the code page of a GDI character set; empty for
// character sets whose bytes are taken as code points.
const char* charsetEncoding(int charset);
// Bytes in the code page of `charset`; without a decoder each byte is its
// own code point.
std::string decodeAnsi(std::span<const std::uint8_t> bytes, int charset);
// UTF-16LE code units; unpaired surrogates are dropped.
std::string decodeUtf16le(std::span<const std::uint8_t> bytes);

}  // namespace brisle::import::metafile
