#pragma once

// The list definitions of "word/numbering.xml" and what a list paragraph
// becomes in the publication. A paragraph names a numbering instance
// ("w:num") and a level; the instance names an abstract definition whose
// levels carry the number format, the level text ("%1." and the like) and
// the first number.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "brisle/import/markup.h"
#include "brisle/model/value.h"

namespace brisle::import::docx {

struct ListLevel {
  std::string format = "decimal";  // "w:numFmt"
  std::string text;                // "w:lvlText"
  long start = 1;                  // "w:start"
};

class Numbering {
 public:
  Numbering() = default;
  explicit Numbering(const MarkupNode& numberingPart);

  // The level definition of a numbering instance, or null.
  const ListLevel* level(std::string_view numId, long level) const;

 private:
  std::unordered_map<std::string, std::map<long, ListLevel>> abstractLevels_;
  std::unordered_map<std::string, std::string> abstractOfNum_;
};

// Levels beyond Word's nine are read as the ninth.
inline constexpr long MAX_LIST_LEVEL = 8;

// The explicit `list` of a numbered level, or null when the style's own
// numbering (decimal, suffix ".", no prefix) already shows it.
model::Value numberedListSpec(const ListLevel& level);

}  // namespace brisle::import::docx
