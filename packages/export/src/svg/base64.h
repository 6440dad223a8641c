#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace brisle::exporter {

// Standard Base64 with padding, for data URLs.
std::string base64Encode(std::span<const std::uint8_t> bytes);

}  // namespace brisle::exporter
