/*
 * Builds the style sheet from three STSH parts: a table of names and two sets of definitions, in
 * which style n has its character properties in item 2n and its paragraph properties in item 2n +
 * 1. readStyleSheet first decodes the properties and based-on links of all styles, then breaks
 * loops among the links, and only then creates the style records. Styles are keyed by their number
 * as text, and based-on links use the same ids.
 */
#include "pub_text/style_sheet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace brisle::import::quill {

namespace {

using model::Value;

constexpr const char* CYCLE_MESSAGE =
    "Some styles were based on each other in a loop; the loop was broken.";
// Where the property lists sit inside the items of the two definition sets.
constexpr std::size_t FIRST_SET_LIST_OFFSET = 2;
constexpr std::size_t SECOND_SET_LIST_OFFSET = 10;
constexpr std::size_t BASED_ON_OFFSET = 2;

// A missing part counts as a table without items, so callers need only check sizes.
std::vector<ItemRange> tableOf(const QuillBytes& bytes, const QuillPart* part) {
  return part != nullptr ? readOffsetTable(bytes, *part) : std::vector<ItemRange>{};
}

std::string styleName(const QuillBytes& bytes, const std::vector<ItemRange>& names, std::size_t n) {
  if (n >= names.size()) return n == 0 ? "Normal" : "Style " + std::to_string(n);
  std::string name = readStringItem(bytes, names[n].begin);
  if (!name.empty()) return name;
  // An item with an empty name is identified by the signed number after its character count: -42
  // gives "Publisher style 42". Widening to long long first keeps the absolute value of the lowest
  // 32-bit number in range.
  const std::int32_t number = bytes.i32(names[n].begin + 2);
  if (number == -1) return "Normal";
  return "Publisher style " + std::to_string(std::llabs(static_cast<long long>(number)));
}

// Clears one based-on link in every loop: that of style 0 when it is in the
// loop, else that of the last style walked before the walk came back. Each
// style is walked once, so a long chain costs no more than its length.
bool breakBasedOnLoops(std::vector<std::optional<std::size_t>>& basedOn) {
  // OnWalk marks styles of the current walk, so meeting one again means a loop. Done marks styles
  // of earlier walks, whose loops are already broken, so a walk stops there.
  enum class Mark : std::uint8_t { Unvisited, OnWalk, Done };
  std::vector<Mark> marks(basedOn.size(), Mark::Unvisited);
  bool broken = false;
  std::vector<std::size_t> walked;
  for (std::size_t start = 0; start < basedOn.size(); ++start) {
    walked.clear();
    std::size_t current = start;
    while (marks[current] == Mark::Unvisited) {
      marks[current] = Mark::OnWalk;
      walked.push_back(current);
      const auto next = basedOn[current];
      if (!next) break;
      if (marks[*next] == Mark::OnWalk) {
        std::size_t cut = walked.back();
        const auto loopStart = std::find(walked.begin(), walked.end(), *next);
        // The search starts at the loop's first style, so style 0 keeps its link when it merely
        // leads into a loop. For 0 to 1, 1 to 2 and 2 to 1, the link of style 2 is cleared.
        if (std::find(loopStart, walked.end(), std::size_t{0}) != walked.end()) cut = 0;
        basedOn[cut].reset();
        broken = true;
        break;
      }
      current = *next;
    }
    // Without this, a later walk that joins this chain would take it for a loop.
    for (const std::size_t member : walked)
      marks[member] = Mark::Done;
  }
  return broken;
}

}  // namespace

StyleSheet readStyleSheet(const QuillBytes& bytes, const QuillDirectory& directory,
                          PropertyLists& lists, const PropertyDecoder& decoder,
                          ImportReportBuilder& report) {
  StyleSheet sheet;
  // Each part is sought by id 0, 1 or 2, and failing that by its place among the STSH parts.
  const auto names = tableOf(bytes, directory.byIdOrPosition("STSH", 0, 0));
  const auto first = tableOf(bytes, directory.byIdOrPosition("STSH", 1, 1));
  const auto second = tableOf(bytes, directory.byIdOrPosition("STSH", 2, 2));
  // Two items make a style, so 7 items give 3 styles and the odd one is ignored. The longer set
  // decides the count, which is why each item below is checked against its own set.
  const std::size_t count = std::max(first.size(), second.size()) / 2;
  if (count == 0) return sheet;

  std::vector<Value> charProps(count);
  std::vector<Value> paraProps(count);
  std::vector<std::optional<std::size_t>> basedOn(count);
  for (std::size_t n = 0; n < count; ++n) {
    model::ObjectBuilder chars;
    std::uint32_t specialKind = 0;
    ParaPropertySet para;
    if (2 * n < first.size()) {
      decoder.addCharProperties(lists.read(first[2 * n].begin + FIRST_SET_LIST_OFFSET), chars,
                                specialKind);
    }
    if (2 * n < second.size()) {
      decoder.addCharProperties(lists.read(second[2 * n].begin + SECOND_SET_LIST_OFFSET), chars,
                                specialKind);
      const std::int32_t base = bytes.i32(second[2 * n].begin + BASED_ON_OFFSET);
      // Keeps only links to another existing style. breakBasedOnLoops uses them as indexes without
      // checking, and a style based on itself simply loses its link here, without a report.
      if (base >= 0 && static_cast<std::size_t>(base) < count &&
          static_cast<std::size_t>(base) != n) {
        basedOn[n] = static_cast<std::size_t>(base);
      }
    }
    if (2 * n + 1 < first.size()) {
      decoder.addParaProperties(lists.read(first[2 * n + 1].begin + FIRST_SET_LIST_OFFSET), para);
    }
    if (2 * n + 1 < second.size()) {
      decoder.addParaProperties(lists.read(second[2 * n + 1].begin + SECOND_SET_LIST_OFFSET), para);
    }
    charProps[n] = std::move(chars).build();
    paraProps[n] = decoder.finishPara(std::move(para)).props;
  }
  // Has to wait until all links are read, since a style may be based on one with a higher number,
  // and has to come before the links are written out below.
  if (breakBasedOnLoops(basedOn))
    report.add(ReportSeverity::Approx, "style.basedOn.cycle", CYCLE_MESSAGE);

  model::ObjectBuilder styles;
  for (std::size_t n = 0; n < count; ++n) {
    const std::string id = std::to_string(n);
    styles.set(
        id, Value::object({{"id", id},
                           {"name", styleName(bytes, names, n)},
                           {"basedOn", basedOn[n] ? Value(std::to_string(*basedOn[n])) : Value()},
                           {"next", nullptr},
                           {"para", paraProps[n]},
                           {"char", charProps[n]}}));
  }
  sheet.styles = std::move(styles).build();
  sheet.count = count;
  return sheet;
}

}  // namespace brisle::import::quill
