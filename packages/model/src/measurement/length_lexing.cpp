/*
 * Turns typed length text into numbers and unit factors in small steps that a parser can chain.
 * The caller trims and lower-cases first, since the unit words are matched byte for byte, then
 * scans digits from a position it holds, then looks up the word that follows.
 */
#include "measurement/length_lexing.h"

#include "brisle/model/json.h"
#include "brisle/model/measurement.h"

namespace brisle::model::measurement {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct UnitWord {
  std::string_view word;
  std::string_view unit;
};

// The first column is what may be typed, in lower case. The second has to be a unit that
// pointsPerUnit knows, otherwise the word is found but still yields nothing.
constexpr UnitWord UNIT_WORDS[] = {
    {"pt", "pt"},          {"point", "pt"},       {"points", "pt"},      {"mm", "mm"},
    {"millimeter", "mm"},  {"millimeters", "mm"}, {"millimetre", "mm"},  {"millimetres", "mm"},
    {"cm", "cm"},          {"centimeter", "cm"},  {"centimeters", "cm"}, {"centimetre", "cm"},
    {"centimetres", "cm"}, {"in", "in"},          {"inch", "in"},        {"inches", "in"},
    {"\"", "in"},          {"\u2033", "in"},      {"pc", "pc"},          {"pica", "pc"},
    {"picas", "pc"},       {"px", "px"},          {"pixel", "px"},       {"pixels", "px"},
};

}  // namespace

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view trimSpace(std::string_view text) {
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

std::optional<double> scanDecimal(std::string_view text, std::size_t& pos) {
  // Works on a copy, so that pos stays as it was on each failing return.
  std::size_t at = pos;
  std::size_t integerStart = at;
  while (at < text.size() && isDigit(text[at]))
    ++at;
  std::string_view integer = text.substr(integerStart, at - integerStart);
  std::string_view fraction;
  // The point is consumed even with no digit after it, so "12." ends past the point with an empty
  // fraction.
  if (at < text.size() && text[at] == '.') {
    std::size_t fractionStart = ++at;
    while (at < text.size() && isDigit(text[at]))
      ++at;
    fraction = text.substr(fractionStart, at - fractionStart);
  }
  if (integer.empty() && fraction.empty()) return std::nullopt;
  // The JSON reader converts decimal text exactly and independently of the C
  // locale; it only needs the JSON spelling of the number.
  while (integer.size() > 1 && integer.front() == '0')
    integer.remove_prefix(1);
  // ".5" becomes "0.5", "12." becomes "12" and "007.50" becomes "7.50", as JSON allows neither a
  // bare point nor leading zeros.
  std::string json(integer.empty() ? "0" : integer);
  if (!fraction.empty()) json.append(".").append(fraction);
  Value number = parseJson(json);
  if (!number.isNumber()) return std::nullopt;
  pos = at;
  return number.asNumber();
}

std::optional<double> unitWordPoints(std::string_view word) {
  for (const UnitWord& entry : UNIT_WORDS) {
    if (entry.word == word) return pointsPerUnit(entry.unit);
  }
  return std::nullopt;
}

}  // namespace brisle::model::measurement
