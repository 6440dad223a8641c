/*
 * Turns UTF-16 text into bidirectional embedding levels and, for a finished line, into the order
 * in which its parts are drawn. bidiLevels decodes and classifies code points, splits them into
 * paragraphs, has the resolver fill in levels, and spreads these back over code units. lineLevels
 * then cuts out one line and resets its edges and tabs to the base level, which depends on where
 * the line breaks and so can't be done earlier. visualOrder works on levels alone, whatever units
 * they stand for.
 */
#include "brisle/typeset/segmentation/bidi.h"

#include <algorithm>
#include <array>

#include "brisle/model/unicode/properties.h"
#include "brisle/model/unicode/utf.h"
#include "brisle/typeset/segmentation/characters.h"
#include "segmentation/bidi_resolver.h"

namespace brisle::typeset {

namespace {

using model::unicode::BidiClass;

enum class Direction { Ltr, Rtl, Auto };

Direction parseDirection(std::string_view direction) {
  if (direction == "ltr") return Direction::Ltr;
  if (direction == "rtl") return Direction::Rtl;
  return Direction::Auto;
}

bool isStrong(BidiClass c) {
  return c == BidiClass::L || c == BidiClass::R || c == BidiClass::AL;
}

}  // namespace

// Compares just the primary subtag, in lower case: "AR-eg" gives "ar" and true. Without a
// separator the whole tag is the primary subtag, and an empty tag gives false.
bool isRtlLanguage(std::string_view tag) {
  const std::size_t end = tag.find_first_of("-_");
  const std::string_view primary = tag.substr(0, end);
  if (primary.size() > 3) return false;
  std::string lower(primary);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  static constexpr std::array<std::string_view, 12> RTL_LANGUAGES = {
      "ar", "he", "iw", "fa", "ur", "yi", "ps", "sd", "ug", "dv", "ckb", "syr"};
  return std::find(RTL_LANGUAGES.begin(), RTL_LANGUAGES.end(), lower) != RTL_LANGUAGES.end();
}

// The language counts only when the direction is automatic and the text holds no strong character
// at all: "123" with "he" gets base level 1. The returned baseLevel is that of the first
// paragraph, and empty text returns it with no levels.
BidiInfo bidiLevels(std::u16string_view text, std::string_view directionName,
                    std::string_view lang) {
  // The algorithm works on code points; remember where each one starts.
  std::vector<char32_t> cps;
  std::vector<BidiClass> classes;
  std::vector<std::size_t> starts;
  cps.reserve(text.size());
  classes.reserve(text.size());
  starts.reserve(text.size());
  bool anyStrong = false;
  for (std::size_t i = 0; i < text.size();) {
    const model::unicode::DecodedCodePoint d = model::unicode::codePointAt(text, i);
    cps.push_back(d.cp);
    classes.push_back(model::unicode::bidiClass(d.cp));
    anyStrong = anyStrong || isStrong(classes.back());
    starts.push_back(i);
    i += d.length;
  }

  Direction direction = parseDirection(directionName);
  if (direction == Direction::Auto && !anyStrong) {
    direction = isRtlLanguage(lang) ? Direction::Rtl : Direction::Ltr;
  }

  BidiInfo info;
  info.baseLevel = direction == Direction::Rtl ? 1 : 0;
  if (text.empty()) return info;

  std::vector<std::uint8_t> levels(cps.size(), 0);
  const std::span<const char32_t> allCps(cps);
  const std::span<const BidiClass> allClasses(classes);
  bool first = true;
  for (std::size_t from = 0; from < cps.size();) {
    // A paragraph ends after its separator (rule P1).
    std::size_t to = from;
    while (to < cps.size() && classes[to] != BidiClass::B)
      ++to;
    // The separator belongs to the paragraph it ends, which also keeps this loop moving when a
    // paragraph is nothing but a separator.
    if (to < cps.size()) ++to;
    const auto paragraphClasses = allClasses.subspan(from, to - from);
    std::uint8_t level = info.baseLevel;
    // In automatic mode each paragraph finds its own level, so one with no strong character gets 0
    // even after a right-to-left paragraph.
    if (direction == Direction::Auto) level = bidi::firstStrongLevel(paragraphClasses).value_or(0);
    if (first) info.baseLevel = level;
    first = false;
    bidi::resolveParagraph(allCps.subspan(from, to - from), paragraphClasses, level,
                           std::span<std::uint8_t>(levels).subspan(from, to - from));
    from = to;
  }

  // Callers index by code unit, so both halves of a surrogate pair get the level of their code
  // point: starts {0, 2} in a text of 3 units fills units 0 and 1 from levels[0].
  info.levels.resize(text.size());
  for (std::size_t k = 0; k < cps.size(); ++k) {
    const std::size_t end = k + 1 < cps.size() ? starts[k + 1] : text.size();
    std::fill(info.levels.begin() + static_cast<std::ptrdiff_t>(starts[k]),
              info.levels.begin() + static_cast<std::ptrdiff_t>(end), levels[k]);
  }
  return info;
}

// Takes the first paragraph's level as the base; a line from a paragraph with another level needs
// the overload that is given one.
LineLevels lineLevels(std::u16string_view text, const BidiInfo& info, std::size_t start,
                      std::size_t end) {
  return lineLevels(text, info.baseLevel, info.levels, start, end);
}

LineLevels lineLevels(std::u16string_view text, std::uint8_t baseLevel,
                      std::span<const std::uint8_t> levels, std::size_t start, std::size_t end) {
  // Clamp end before start, so that end - start can't wrap around.
  end = std::min(end, text.size());
  start = std::min(start, end);
  LineLevels line;
  line.levels.resize(end - start, baseLevel);
  // Positions beyond the given levels keep the base level.
  for (std::size_t i = start; i < end && i < levels.size(); ++i) {
    line.levels[i - start] = levels[i];
  }

  // Trailing whitespace and forced line ends sit at the base level and
  // hang past the line's end.
  line.hangingStart = end;
  // hangingStart is an index into the text, not the line: for "ab  " from 0 to 4 it stops at 2. A
  // line of whitespace alone brings it down to start.
  while (line.hangingStart > start && (isBreakingWhitespace(text[line.hangingStart - 1]) ||
                                       isForcedLineEnd(text[line.hangingStart - 1]))) {
    --line.hangingStart;
    line.levels[line.hangingStart - start] = baseLevel;
  }

  // Tabs, and the spaces before them, separate the line's parts.
  for (std::size_t i = start; i < end; ++i) {
    if (text[i] != TAB) continue;
    line.levels[i - start] = baseLevel;
    for (std::size_t j = i; j > start && isSpace(text[j - 1]); --j) {
      line.levels[j - 1 - start] = baseLevel;
    }
  }
  return line;
}

// Rule L2: entry v of the result is the logical index shown at visual position v. Levels {0, 1, 2,
// 2} first reverse the last two, giving 0 1 3 2, then the last three, giving 0 2 3 1, so the level
// 2 part reads forwards again.
std::vector<std::size_t> visualOrder(std::span<const std::uint8_t> levels) {
  std::vector<std::size_t> order(levels.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  if (levels.size() < 2) return order;

  std::uint8_t highest = 0, lowestOdd = 255;
  for (const std::uint8_t level : levels) {
    highest = std::max(highest, level);
    if (level & 1) lowestOdd = std::min(lowestOdd, level);
  }
  // Without an odd level lowestOdd stays at 255, above highest, and the logical order is returned
  // unchanged.
  const std::uint8_t lowest = std::max<std::uint8_t>(lowestOdd, 1);
  for (std::uint8_t k = highest; k >= lowest && k > 0; --k) {
    for (std::size_t i = 0; i < levels.size();) {
      // Levels belong to logical indices, so they are looked up through order, which earlier
      // passes have already rearranged.
      if (levels[order[i]] < k) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < levels.size() && levels[order[end]] >= k)
        ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                   order.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  }
  return order;
}

}  // namespace brisle::typeset
