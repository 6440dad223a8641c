/*
 * Indexes list definitions in two maps and turns a level into the list value of a paragraph. The
 * constructor stores levels under their abstract id and, separately, which abstract id each
 * instance names. The two are joined only at lookup, so their order in the part does not matter. A
 * level found that way can then be passed to numberedListSpec, which splits its text into prefix
 * and suffix.
 */
#include "docx/numbering.h"

#include "docx/wordml.h"

namespace brisle::import::docx {
namespace {

std::string listFormat(std::string_view wordFormat) {
  if (wordFormat == "lowerLetter") return "lower-alpha";
  if (wordFormat == "upperLetter") return "upper-alpha";
  if (wordFormat == "lowerRoman") return "lower-roman";
  if (wordFormat == "upperRoman") return "upper-roman";
  // Every other format, including a missing one, counts as decimal.
  return "decimal";
}

long levelNumber(const MarkupNode& element) {
  const std::string* text = element.attr("w:ilvl");
  const std::optional<long> level = text ? parseSmallInteger(*text) : std::nullopt;
  return level ? *level : 0;
}

}  // namespace

Numbering::Numbering(const MarkupNode& numberingPart) {
  const MarkupNode* numbering = numberingPart.child("w:numbering");
  if (!numbering) return;
  forEachElement(*numbering, [&](const MarkupNode& element) {
    if (element.name == "w:abstractNum") {
      const std::string* id = element.attr("w:abstractNumId");
      // The first definition of an id wins; a later duplicate is skipped whole, not merged level
      // by level.
      if (!id || abstractLevels_.count(*id)) return;
      std::map<long, ListLevel>& levels = abstractLevels_[*id];
      forEachElement(element, [&](const MarkupNode& lvl) {
        if (lvl.name != "w:lvl") return;
        ListLevel level;
        if (const std::string* format = childValue(&lvl, "w:numFmt")) level.format = *format;
        if (const std::string* text = childValue(&lvl, "w:lvlText")) level.text = *text;
        if (const std::string* start = childValue(&lvl, "w:start")) {
          if (const auto number = parseSmallInteger(*start)) level.start = *number;
        }
        // emplace keeps the first entry when a level number repeats. A missing or unreadable
        // number counts as level 0, so it competes with a real level 0.
        levels.emplace(levelNumber(lvl), std::move(level));
      });
    } else if (element.name == "w:num") {
      const std::string* numId = element.attr("w:numId");
      const std::string* abstractId = childValue(&element, "w:abstractNumId");
      if (numId && abstractId) abstractOfNum_.emplace(*numId, *abstractId);
    }
  });
}

// Null when the instance, its abstract definition or the level is unknown. The pointer leads into
// the map, so it must not outlive this object.
const ListLevel* Numbering::level(std::string_view numId, long level) const {
  const auto abstract = abstractOfNum_.find(std::string(numId));
  if (abstract == abstractOfNum_.end()) return nullptr;
  const auto levels = abstractLevels_.find(abstract->second);
  if (levels == abstractLevels_.end()) return nullptr;
  const auto found = levels->second.find(level);
  return found == levels->second.end() ? nullptr : &found->second;
}

model::Value numberedListSpec(const ListLevel& level) {
  const std::string format = listFormat(level.format);
  std::string prefix = level.text;
  std::string suffix = ".";
  const std::size_t percent = level.text.find('%');
  // "(%1)" gives prefix "(" and suffix ")". "%1.%2." leaves ".%2." after the first placeholder,
  // which is then cut to ".".
  if (percent != std::string::npos) {
    prefix = level.text.substr(0, percent);
    std::size_t after = percent + 1;
    // For a text ending in "%" there is no digit to skip, and substr would throw if started past
    // the end.
    if (after < level.text.size()) ++after;  // the level digit
    suffix = level.text.substr(after);
    // Only this level's number can be shown; the placeholders of other
    // levels ("%1.%2.") would appear literally in the marker.
    suffix = suffix.substr(0, suffix.find('%'));
  }
  if (format == "decimal" && prefix.empty() && suffix == ".") return nullptr;
  return model::Value::object({{"type", "number"},
                               {"format", format},
                               {"prefix", prefix},
                               {"suffix", suffix},
                               {"start", level.start},
                               {"indent", 18}});
}

}  // namespace brisle::import::docx
