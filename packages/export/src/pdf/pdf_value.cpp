/*
 * Builds PDF values and turns them into PDF syntax. A dictionary keeps its entries in the order
 * their keys were first set and is written in that order, so the same calls give the same bytes.
 * serializeTo appends to one growing string and calls itself for the elements of arrays and
 * dictionaries, while names, strings and numbers go to their own formatters. A reference is
 * written as an object number and not followed, so cycles between objects cause no endless
 * recursion.
 */
#include "brisle/export/pdf_value.h"

#include <cmath>
#include <cstdio>

#include "brisle/model/unicode/utf.h"

namespace brisle::exporter {

PdfDict::PdfDict(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries)
    set(entry.first, entry.second);
}

PdfDict& PdfDict::set(std::string key, PdfValue value) {
  // A repeated key replaces the value in place and keeps its first position, so keys stay unique
  // and get can stop at the first match.
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = std::move(value);
      return *this;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
  return *this;
}

const PdfValue* PdfDict::get(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

// The comparison depends on order: the same pairs set in a different sequence compare unequal.
bool operator==(const PdfDict& a, const PdfDict& b) {
  return a.entries_ == b.entries_;
}

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void appendHexByte(std::string& out, std::uint8_t byte) {
  out += HEX_DIGITS[byte >> 4];
  out += HEX_DIGITS[byte & 15];
}

// Scaled values below 2^53 are formatted from their exact integer; anything
// larger has no fractional digits left in a double anyway.
constexpr double EXACT_INTEGER_LIMIT = 9007199254740992.0;

}  // namespace

// Works on the value as a scaled integer instead of printing a decimal, so no locale can put a
// comma into the output. With digits clamped to 15, the scale is at most 10^15, which a double
// holds exactly.
std::string num(double value, int digits) {
  if (!std::isfinite(value)) return "0";
  if (digits < 0) digits = 0;
  if (digits > 15) digits = 15;
  double scale = 1;
  for (int i = 0; i < digits; ++i)
    scale *= 10;
  const double scaled = value * scale;
  double rounded = std::floor(scaled);
  // Halves round towards positive infinity: with no digits, 2.5 becomes 3 and -2.5 becomes -2.
  // Testing for zero after this step also keeps "-0" out of the output.
  if (scaled - rounded >= 0.5) rounded += 1;
  if (rounded == 0) return "0";
  char buffer[400];
  // The negated test also catches an infinite product, as when 1e308 is scaled by 10^6. The
  // unscaled value is printed then, and its 309 digits at most fit the buffer.
  if (!(std::fabs(rounded) < EXACT_INTEGER_LIMIT)) {
    // Too large to carry decimals; %.0f prints no decimal point, so the
    // locale cannot change it.
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  const bool negative = rounded < 0;
  const auto magnitude = static_cast<unsigned long long>(std::fabs(rounded));
  const auto unit = static_cast<unsigned long long>(scale);
  const unsigned long long whole = magnitude / unit;
  unsigned long long fraction = magnitude % unit;
  std::string out = negative ? "-" : "";
  // A zero before the point is left out, so 0.5 is written as ".5" and -0.5 as "-.5".
  if (whole != 0 || fraction == 0) {
    std::snprintf(buffer, sizeof buffer, "%llu", whole);
    out += buffer;
  }
  if (fraction != 0) {
    // The width shrinks with each stripped zero so that leading zeros survive: 1.05 at six digits
    // leaves 050000, which becomes 5 with width 2 and prints as ".05".
    int width = digits;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --width;
    }
    std::snprintf(buffer, sizeof buffer, ".%0*llu", width, fraction);
    out += buffer;
  }
  return out;
}

PdfName name(std::string_view text) {
  return PdfName{std::string(text)};
}

PdfString str(std::string_view utf8Text) {
  return PdfString{std::string(utf8Text)};
}

PdfString str(std::span<const std::uint8_t> bytes) {
  return PdfString{std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

PdfRaw raw(std::string_view text) {
  return PdfRaw{std::string(text)};
}

std::string serializeName(std::string_view text) {
  std::string out = "/";
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // The number sign is in the set because it starts an escape itself. "A B" is written as
    // "/A#20B".
    const bool delimiter = std::string_view("()<>[]{}/%#").find(c) != std::string_view::npos;
    if (byte < 33 || byte > 126 || delimiter) {
      out += '#';
      appendHexByte(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

void appendHexString(std::string& out, std::span<const std::uint8_t> bytes) {
  out += '<';
  for (std::uint8_t byte : bytes)
    appendHexByte(out, byte);
  out += '>';
}

bool isPrintableAscii(std::string_view text) {
  for (char c : text) {
    // Bytes of 0x80 and up fail whether char is signed or not: they are negative in the first case
    // and above 0x7E in the second.
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

void serializeStringTo(std::string& out, const PdfString& value) {
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value.value)) {
    appendHexString(out, *bytes);
    return;
  }
  const std::string& text = std::get<std::string>(value.value);
  if (isPrintableAscii(text)) {
    out += '(';
    for (char c : text) {
      if (c == '\\' || c == '(' || c == ')') out += '\\';
      out += c;
    }
    out += ')';
    return;
  }
  // UTF-16BE with a byte order mark; surrogate pairs stay two units.
  const std::u16string units = model::unicode::utf8ToUtf16(text);
  // For example, "é" is U+00E9 and gives <feff00e9>.
  out += "<feff";
  for (char16_t unit : units) {
    appendHexByte(out, static_cast<std::uint8_t>(unit >> 8));
    appendHexByte(out, static_cast<std::uint8_t>(unit & 0xFF));
  }
  out += '>';
}

}  // namespace

std::string serializeString(const PdfString& value) {
  std::string out;
  serializeStringTo(out, value);
  return out;
}

void serializeTo(std::string& out, const PdfValue& value) {
  const PdfValue::Storage& storage = value.storage();
  if (std::holds_alternative<PdfNull>(storage) || std::holds_alternative<PdfAbsent>(storage)) {
    out += "null";
  } else if (const auto* number = std::get_if<double>(&storage)) {
    out += num(*number, 6);
  } else if (const auto* boolean = std::get_if<bool>(&storage)) {
    out += *boolean ? "true" : "false";
  } else if (const auto* pdfName = std::get_if<PdfName>(&storage)) {
    out += serializeName(pdfName->value);
  } else if (const auto* ref = std::get_if<PdfRef>(&storage)) {
    out += std::to_string(ref->num);
    out += " 0 R";
  } else if (const auto* string = std::get_if<PdfString>(&storage)) {
    serializeStringTo(out, *string);
  } else if (const auto* rawText = std::get_if<PdfRaw>(&storage)) {
    out += rawText->value;
  } else if (const auto* array = std::get_if<PdfArray>(&storage)) {
    out += '[';
    bool first = true;
    for (const PdfValue& element : *array) {
      if (!first) out += ' ';
      first = false;
      serializeTo(out, element);
    }
    out += ']';
  } else if (const auto* dict = std::get_if<PdfDict>(&storage)) {
    out += "<<";
    for (const auto& [key, entry] : dict->entries()) {
      // An absent value drops its key as well. In an array it is written as null instead, so that
      // later elements keep their index.
      if (entry.isAbsent()) continue;
      out += serializeName(key);
      out += ' ';
      serializeTo(out, entry);
    }
    out += ">>";
  }
}

std::string serialize(const PdfValue& value) {
  std::string out;
  serializeTo(out, value);
  return out;
}

}  // namespace brisle::exporter
