/*
 * Finds the first byte sequence that is not valid UTF-8 and builds on that search to describe the
 * fault or to replace every fault. The lead byte gives the expected width, the second byte has its
 * own range check, and later bytes need only be continuations.
 */
#include "lib/utf8.h"

#include <cstdint>

namespace brisle::host {

namespace {

bool isContinuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// Returns 0 for a byte that cannot start a character: a stray continuation, C0 and C1 (overlong
// forms only), and F5 upwards.
int sequenceWidth(std::uint8_t first) {
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

// The second byte is narrower than a plain continuation after the lead bytes
// that would otherwise allow overlong forms, surrogates or values past U+10FFFF.
bool secondByteFits(std::uint8_t first, std::uint8_t second) {
  switch (first) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return isContinuation(second);
  }
}

}  // namespace

std::optional<Utf8Fault> findUtf8Fault(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  size_t size = text.size();
  size_t index = 0;
  while (index < size) {
    int width = sequenceWidth(bytes[index]);
    if (width == 1) {
      ++index;
      continue;
    }
    if (width == 0) return Utf8Fault{index, 1};
    // The text ends after a valid lead byte, so more input could still complete the character;
    // hence no length.
    if (index + 1 >= size) return Utf8Fault{index, std::nullopt};
    if (!secondByteFits(bytes[index], bytes[index + 1])) return Utf8Fault{index, 1};
    for (int offset = 2; offset < width; ++offset) {
      if (index + offset >= size) return Utf8Fault{index, std::nullopt};
      if (!isContinuation(bytes[index + offset])) {
        // The bytes before `offset` were a valid beginning and form the bad sequence. In E2 82 41
        // the third byte fails at offset 2, so the length is 2 and 41 is not part of the fault.
        return Utf8Fault{index, static_cast<size_t>(offset)};
      }
    }
    index += static_cast<size_t>(width);
  }
  return std::nullopt;
}

std::string utf8Error(std::string_view text) {
  auto fault = findUtf8Fault(text);
  if (!fault) return {};
  if (!fault->length) {
    return "incomplete utf-8 byte sequence from index " + std::to_string(fault->index);
  }
  return "invalid utf-8 sequence of " + std::to_string(*fault->length) + " bytes from index " +
         std::to_string(fault->index);
}

std::string lossyUtf8(std::string_view text) {
  std::string result;
  while (auto fault = findUtf8Fault(text)) {
    result += text.substr(0, fault->index);
    result += "\xEF\xBF\xBD";
    // The index counts from the start of the remaining text, so the good part and the fault are
    // cut off together. An incomplete ending has no length and is dropped whole, leaving one
    // U+FFFD.
    text.remove_prefix(fault->length ? fault->index + *fault->length : text.size());
  }
  result += text;
  return result;
}

}  // namespace brisle::host
