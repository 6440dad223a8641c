#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "brisle/model/json.h"

namespace brisle::model {

namespace {

const char HEX[] = "0123456789abcdef";

void appendEscaped(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size()) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 || c == '"' || c == '\\') break;
      // A generalised UTF-8 surrogate (ED A0..BF xx) must be escaped.
      if (c == 0xED && i + 2 < text.size() &&
          (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0)
        break;
      ++i;
    }
    out.append(text.data() + start, i - start);
    if (i >= text.size()) break;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0xED) {
      std::uint32_t unit = 0xD000 | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                           (static_cast<unsigned char>(text[i + 2]) & 0x3F);
      out += "\\u";
      out += HEX[(unit >> 12) & 0xF];
      out += HEX[(unit >> 8) & 0xF];
      out += HEX[(unit >> 4) & 0xF];
      out += HEX[unit & 0xF];
      i += 3;
      continue;
    }
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += HEX[c >> 4];
        out += HEX[c & 0xF];
    }
  }
  out += '"';
}

}  // namespace

std::string formatJsonNumber(double number) {
  if (!std::isfinite(number)) return "null";
  if (number == 0) return "0";
  // Integers below 2^53 print exactly and are by far the most common case.
  if (std::fabs(number) < 9007199254740992.0 && number == std::floor(number)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", number);
    return buffer;
  }
  // Shortest round-trip digits. Every decimal of at most 15 significant
  // digits survives a trip through a normal double, so when a shorter form
  // reads back exactly, rounding to 15 digits gives that form plus zeros
  // (which are stripped below); only 16 and 17 digits need their own try.
  // Subnormals carry fewer bits and search from one digit up.
  char buffer[40];
  const int fewest = std::fabs(number) < DBL_MIN ? 1 : 15;
  for (int precision = fewest; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, number);
    if (std::strtod(buffer, nullptr) == number) break;
  }
  // buffer is [-]d[.ddd]e[+-]xx; split into sign, digits and exponent.
  std::string text(buffer);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  std::size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  const int k = static_cast<int>(digits.size());
  const int n = exponent + 1;  // position of the decimal point
  std::string out = negative ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

void appendJson(std::string& out, const Value& value) {
  switch (value.kind()) {
    case ValueKind::Null:
      out += "null";
      return;
    case ValueKind::Bool:
      out += value.asBool() ? "true" : "false";
      return;
    case ValueKind::Number:
      out += formatJsonNumber(value.asNumber());
      return;
    case ValueKind::String:
      appendEscaped(out, value.asString());
      return;
    case ValueKind::Array: {
      out += '[';
      bool first = true;
      for (const auto& element : value.elements()) {
        if (!first) out += ',';
        first = false;
        appendJson(out, element);
      }
      out += ']';
      return;
    }
    case ValueKind::Object: {
      out += '{';
      bool first = true;
      for (const auto& member : value.members()) {
        if (!first) out += ',';
        first = false;
        appendEscaped(out, member.key);
        out += ':';
        appendJson(out, member.value);
      }
      out += '}';
      return;
    }
  }
}

std::string toJson(const Value& value) {
  std::string out;
  appendJson(out, value);
  return out;
}

}  // namespace brisle::model
