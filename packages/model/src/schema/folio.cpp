/*
 * Works out the number shown for a page. sectionAt finds the section that governs the page,
 * folioText counts on from where that section starts, and formatNumber writes the result in
 * decimal, roman or letters. The lookup of page ids is kept per thread and rebuilt when the page
 * list is a different node, so it relies on a changed list having a new identity.
 */
#include "brisle/model/folio.h"

#include <array>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "brisle/model/json.h"

namespace brisle::model {

namespace {

// The largest step is 1000, so 3999 is the last number written in roman; from 4000 on formatNumber
// falls back to decimal.
constexpr double FIRST_NON_ROMAN = 4000;

struct RomanStep {
  int value;
  std::string_view letters;
};

// The order must stay descending, with pairs such as "cm" between the single letters, because
// roman takes the largest step that fits: 1994 becomes m, cm, xc, iv.
constexpr std::array<RomanStep, 13> ROMAN_STEPS = {{{1000, "m"},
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

std::string roman(long long number) {
  std::string text;
  for (const RomanStep& step : ROMAN_STEPS) {
    while (number >= step.value) {
      text += step.letters;
      number -= step.value;
    }
  }
  return text;
}

// Bijective base 26: 1 a, 26 z, 27 aa.
std::string alphabetic(double number) {
  std::string text;
  double n = std::floor(number);
  while (n > 0) {
    // Subtracting 1 first makes the digits run from 1 to 26 with no zero. For 28 the digit is 27
    // mod 26 = 1, "b", and n becomes 1, which puts "a" in front: "ab".
    double digit = std::fmod(n - 1, 26);
    text.insert(text.begin(), static_cast<char>('a' + static_cast<int>(digit)));
    n = std::floor((n - 1) / 26);
  }
  return text;
}

std::string upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::optional<SectionStart> sectionAt(const Value& doc, std::size_t pageIndex) {
  const auto sections = doc["sections"].elements();
  if (sections.empty()) return std::nullopt;
  // Every folio of a publication asks, so the index of its page ids is
  // built once per page list (known by its identity; the copy held here
  // keeps that identity from being reused) rather than once per page.
  struct PageIndex {
    Value pages;
    // The keys are views, not copies, so the map must be rebuilt whenever the page list held
    // beside it is replaced.
    std::unordered_map<std::string_view, std::size_t> indexes;  // the first page of each id
  };
  thread_local PageIndex index;
  const Value& pages = doc["pages"];
  if (!index.pages.sameNode(pages)) {
    index.pages = pages;
    index.indexes.clear();
    const auto list = index.pages.elements();
    for (std::size_t i = 0; i < list.size(); ++i)
      index.indexes.emplace(list[i]["id"].asStringView(), i);
  }
  std::optional<SectionStart> governing;
  for (const Value& section : sections) {
    auto start = index.indexes.find(section["startPageId"].asStringView());
    if (start == index.indexes.end() || start->second > pageIndex ||
        !section["startPageId"].isString())
      continue;
    // The latest start at or before the page wins: with starts at 0, 4 and 9, page 6 belongs to
    // the one at 4. On a tie the later section in the list wins.
    if (!governing || start->second >= governing->startIndex) {
      governing = SectionStart{section, start->second};
    }
  }
  return governing;
}

std::string formatNumber(double number, std::string_view format) {
  // Zero, negative and non-finite numbers have no roman or letter form, so they are written
  // plainly whatever the format.
  if (!std::isfinite(number) || number < 1) return formatJsonNumber(number);
  if (format == "lower-roman" || format == "upper-roman") {
    if (number >= FIRST_NON_ROMAN) return formatJsonNumber(number);
    std::string text = roman(static_cast<long long>(number));
    return format == "upper-roman" ? upper(text) : text;
  }
  if (format == "lower-alpha") return alphabetic(number);
  if (format == "upper-alpha") return upper(alphabetic(number));
  return formatJsonNumber(number);
}

// A suppressed page gives empty text only when the caller asks to honour suppression. Without a
// governing section the number is the page index plus 1.
std::string folioText(const Value& doc, std::size_t pageIndex, FolioSuppression suppression) {
  if (suppression == FolioSuppression::Honour &&
      doc["pages"][pageIndex]["suppressFolio"].isTrue()) {
    return {};
  }
  std::optional<SectionStart> governing = sectionAt(doc, pageIndex);
  if (!governing) return formatJsonNumber(static_cast<double>(pageIndex + 1));
  const Value& section = governing->section;
  double start = section["numberStart"].isNumber() ? section["numberStart"].asNumber() : 1;
  // sectionAt never returns a start after the page, so the unsigned subtraction cannot wrap. Index
  // 7 in a section at 4 that starts from 1 gives 1 + 3 = 4, or "iv" in lower roman.
  double number = start + static_cast<double>(pageIndex - governing->startIndex);
  return section["prefix"].asString() + formatNumber(number, section["format"].asStringView());
}

}  // namespace brisle::model
