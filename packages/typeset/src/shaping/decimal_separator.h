#pragma once

#include <string>
#include <string_view>

namespace brisle::typeset::shaping {

// The separator in the number 1.5 as the language writes it (the default
// locale's for an empty tag, "." for an invalid one), memoised per language
// for the program's lifetime: locale data do not change while it runs.
const std::string& decimalSeparatorFor(std::string_view lang);

}  // namespace brisle::typeset::shaping
