#pragma once

// A fast 128-bit non-cryptographic hash: the file identifier of exported
// PDFs, the content key that de-duplicates pictures and the seed of font
// subset tags. It must never change, because identical publications have to
// export to identical bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brisle::exporter {

using Hash128 = std::array<std::uint8_t, 16>;

Hash128 hash128(std::span<const std::uint8_t> bytes);
Hash128 hash128(std::string_view bytes);

// 32 lowercase hexadecimal digits.
std::string toHex(const Hash128& hash);

}  // namespace brisle::exporter
