/*
 * Converts between bytes and base64 text and unpacks `data:` URIs. decodeDataUri splits the URI at
 * its first comma, reads the media type and the base64 flag from the left part, and sends the
 * right part through base64ToBytes or percentDecode. Base64 decoding is lenient and skips
 * characters it does not know, whereas percent-decoding fails as a whole on one bad escape, after
 * which the payload is taken literally.
 */
#include "brisle/import/images/base64.h"

#include <array>

namespace brisle::import {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Accepts both the standard and the URL-safe characters for 62 and 63. Everything else, including
// '=' and whitespace, yields -1.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = lower(c);
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Whether `bytes` is well-formed UTF-8 (what percent-decoding of a URI
// component must produce).
bool validUtf8(const std::vector<std::uint8_t>& bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t lead = bytes[i];
    std::size_t length;
    // The smallest code point that needs this many bytes. Comparing against it rejects overlong
    // forms: C0 80 decodes to 0, which is below 0x80.
    std::uint32_t minimum;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    // Keeps the payload bits of the lead byte: five for length 2, four for length 3, three for
    // length 4. E2 82 AC starts with 2 and ends as 0x20AC.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      code = code << 6 | (bytes[i + k] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> percentDecode(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(static_cast<std::uint8_t>(text[i]));
      continue;
    }
    // An escape needs two characters after the '%', so "%4" at the end of the text fails.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    i += 2;
  }
  if (!validUtf8(out)) return std::nullopt;
  return out;
}

}  // namespace

std::vector<std::uint8_t> base64ToBytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int value = sextet(c);
    if (value < 0) continue;
    // Collects six bits per character and emits a byte once eight are there. For "TW" the values
    // 19 and 22 give 1238 in 12 bits; shifting by 4 yields 77, and 6 stays behind in four bits.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(buffer >> bits));
      // Drops the bits already written, so the buffer never holds more than 12 bits. Fewer than
      // eight bits left at the end of the text are discarded, which takes care of padding.
      buffer &= (1u << bits) - 1;
    }
  }
  return out;
}

std::string bytesToBase64(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Exact output length: four characters for every started group of three bytes.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    out += ALPHABET[group >> 18];
    out += ALPHABET[(group >> 12) & 63];
    out += ALPHABET[(group >> 6) & 63];
    out += ALPHABET[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One or two bytes remain. The missing ones count as zero and '=' fills the group up to four
  // characters, so the single byte 77 becomes "TQ==".
  if (rest > 0) {
    const std::uint32_t group = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += ALPHABET[group >> 18];
    out += ALPHABET[(group >> 12) & 63];
    out += rest == 2 ? ALPHABET[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<DataUri> decodeDataUri(std::string_view text) {
  text = trim(text);
  if (text.size() < 5 || lowerCase(text.substr(0, 5)) != "data:") return std::nullopt;
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view parameters = text.substr(5, comma - 5);
  const std::string_view payload = text.substr(comma + 1);

  DataUri uri;
  bool base64 = false;
  std::size_t start = 0;
  bool firstParameter = true;
  // The `<=` gives even an empty parameter list one pass, which leaves the media type empty for
  // the default below.
  while (start <= parameters.size()) {
    std::size_t end = parameters.find(';', start);
    if (end == std::string_view::npos) end = parameters.size();
    const std::string parameter = lowerCase(trim(parameters.substr(start, end - start)));
    // The first entry is the media type whatever it says, so "base64" counts as the flag only from
    // the second entry on. Other parameters, such as a charset, are ignored.
    if (firstParameter) {
      uri.mime = parameter;
      firstParameter = false;
    } else if (parameter == "base64") {
      base64 = true;
    }
    start = end + 1;
  }
  if (uri.mime.empty()) uri.mime = "text/plain";
  if (base64) {
    uri.bytes = base64ToBytes(payload);
  } else if (auto decoded = percentDecode(payload)) {
    uri.bytes = std::move(*decoded);
  } else {
    // The payload is not valid percent-encoded UTF-8, so its characters are kept as they stand,
    // '%' included.
    uri.bytes.assign(payload.begin(), payload.end());
  }
  return uri;
}

}  // namespace brisle::import
