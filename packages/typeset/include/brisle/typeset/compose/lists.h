#pragma once

// List markers. Numbering runs over a story's paragraphs in order and
// continues only across consecutive paragraphs with the same format, prefix,
// suffix and indent; anything else restarts it at the list's `start`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::typeset {

// For each paragraph's resolved `list` (a ListSpec or null), its marker text
// in UTF-8, or none.
std::vector<std::optional<std::string>> listMarkers(const std::vector<model::Value>& lists);

// "decimal", "lower-alpha", "upper-alpha", "lower-roman" or "upper-roman";
// anything else is decimal.
std::string formatListNumber(long long number, std::string_view format);

}  // namespace brisle::typeset
