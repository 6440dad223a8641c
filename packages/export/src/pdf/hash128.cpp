/*
 * Computes a deterministic 128-bit hash over bytes and prints it as hex. Both hash128 overloads
 * share hashBytes, so text and raw bytes with the same content hash alike.
 */
#include "brisle/export/hash128.h"

namespace brisle::exporter {

namespace {

constexpr std::uint32_t M1 = 597399067u;
constexpr std::uint32_t M2 = 2869860233u;
constexpr std::uint32_t M3 = 951274213u;
constexpr std::uint32_t M4 = 2716044179u;

template <typename Byte>
Hash128 hashBytes(const Byte* data, std::size_t size) {
  std::uint32_t h1 = 1779033703u, h2 = 3144134277u, h3 = 1013904242u, h4 = 2773480762u;
  for (std::size_t i = 0; i < size; ++i) {
    // The cast makes the result independent of whether char is signed.
    const std::uint32_t k = static_cast<std::uint8_t>(data[i]);
    // Order matters: the first three lines read the next word before its update, while h4 mixes in
    // the h1 just computed.
    h1 = h2 ^ ((h1 ^ k) * M1);
    h2 = h3 ^ ((h2 ^ k) * M2);
    h3 = h4 ^ ((h3 ^ k) * M3);
    h4 = h1 ^ ((h4 ^ k) * M4);
  }
  h1 = (h3 ^ (h1 >> 18)) * M1;
  h2 = (h4 ^ (h2 >> 22)) * M2;
  h3 = (h1 ^ (h3 >> 17)) * M3;
  h4 = (h2 ^ (h4 >> 19)) * M4;
  const std::uint32_t words[4] = {h1 ^ h2 ^ h3 ^ h4, h2 ^ h1, h3 ^ h1, h4 ^ h1};
  Hash128 out{};
  // The shifts write the high byte first, so the result is the same on any byte order.
  for (int w = 0; w < 4; ++w) {
    for (int b = 0; b < 4; ++b)
      out[w * 4 + b] = static_cast<std::uint8_t>(words[w] >> (24 - 8 * b));
  }
  return out;
}

}  // namespace

Hash128 hash128(std::span<const std::uint8_t> bytes) {
  return hashBytes(bytes.data(), bytes.size());
}

Hash128 hash128(std::string_view bytes) {
  return hashBytes(bytes.data(), bytes.size());
}

std::string toHex(const Hash128& hash) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (std::uint8_t byte : hash) {
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 15];
  }
  return out;
}

}  // namespace brisle::exporter
