// List numbering and number formats.

#include "brisle/typeset/compose/lists.h"

#include <array>
#include <cctype>
#include <utility>

#include "brisle/model/json.h"

namespace brisle::typeset {
namespace {

constexpr std::string_view DEFAULT_BULLET = "\xE2\x80\xA2";  // •

// Counts a to z, then aa, with no digit for zero, hence the decrement before each division. For
// 28, 27 gives "b" and leaves 1, then 0 gives "a", so the result is "ab". Digits come out last
// first and are inserted at the front.
std::string alphabetic(long long number, bool upper) {
  if (number <= 0) return "0";
  std::string digits;
  while (number > 0) {
    --number;
    digits.insert(digits.begin(), static_cast<char>((upper ? 'A' : 'a') + number % 26));
    number /= 26;
  }
  return digits;
}

// Takes the largest value that still fits, again and again, so the table must stay in descending
// order with pairs such as "cm" among the single letters. 1994 becomes m, cm, xc, iv. Above 3999
// the "m" simply repeats.
std::string roman(long long number, bool upper) {
  if (number <= 0) return "0";
  static constexpr std::array<std::pair<int, const char*>, 13> TABLE = {{{1000, "m"},
                                                                         {900, "cm"},
                                                                         {500, "d"},
                                                                         {400, "cd"},
                                                                         {100, "c"},
                                                                         {90, "xc"},
                                                                         {50, "l"},
                                                                         {40, "xl"},
                                                                         {10, "x"},
                                                                         {9, "ix"},
                                                                         {5, "v"},
                                                                         {4, "iv"},
                                                                         {1, "i"}}};
  std::string text;
  for (const auto& [value, letters] : TABLE) {
    while (number >= value) {
      text += letters;
      number -= value;
    }
  }
  if (upper) {
    for (char& c : text)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace

// An unknown format falls back to decimal, which also prints zero and negative numbers as they
// are, while the letter and roman formats give "0" for them.
std::string formatListNumber(long long number, std::string_view format) {
  if (format == "lower-alpha") return alphabetic(number, false);
  if (format == "upper-alpha") return alphabetic(number, true);
  if (format == "lower-roman") return roman(number, false);
  if (format == "upper-roman") return roman(number, true);
  return std::to_string(number);
}

// Returns one entry per input, in the same order, and an empty one for a paragraph without a list
// marker.
std::vector<std::optional<std::string>> listMarkers(const std::vector<model::Value>& lists) {
  std::vector<std::optional<std::string>> markers;
  markers.reserve(lists.size());
  std::optional<std::string> previousKey;
  long long counter = 0;
  for (const model::Value& list : lists) {
    std::string_view type = list["type"].asStringView();
    if (!list.isObject() || (type != "bullet" && type != "number")) {
      markers.emplace_back();
      // A plain or bulleted paragraph ends the run, so the next numbered one begins at its own
      // start value.
      previousKey.reset();
      continue;
    }
    if (type == "bullet") {
      const std::string& bullet = list["char"].asString();
      markers.emplace_back(bullet.empty() ? std::string(DEFAULT_BULLET) : bullet);
      previousKey.reset();
      continue;
    }
    std::string format = list.has("format") ? list["format"].asString() : "decimal";
    std::string prefix = list["prefix"].asString();
    std::string suffix = list.has("suffix") ? list["suffix"].asString() : ".";
    // Numbering runs on while consecutive paragraphs share this key. The start value is not part
    // of it: of two neighbours with equal settings and starts 3 and 7, the second is numbered 4.
    // Just the last key is kept, so a numbered paragraph with another indent in between also makes
    // the outer list start again.
    std::string key = format + "|" + prefix + "|" + suffix + "|" +
                      model::formatJsonNumber(list["indent"].asNumber(18));
    if (previousKey == key) {
      ++counter;
    } else {
      counter = static_cast<long long>(list["start"].asNumber(1));
    }
    previousKey = std::move(key);
    markers.emplace_back(prefix + formatListNumber(counter, format) + suffix);
  }
  return markers;
}

}  // namespace brisle::typeset
