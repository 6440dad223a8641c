#include "shaping/decimal_separator.h"

#include <map>

#include "brisle/model/text_services.h"

namespace brisle::typeset::shaping {

const std::string& decimalSeparatorFor(std::string_view lang) {
  static std::map<std::string, std::string, std::less<>> memo;
  auto found = memo.find(lang);
  if (found != memo.end()) return found->second;
  std::string separator = model::textServices().decimalSeparator(lang);
  if (separator.empty()) separator = ".";
  return memo.emplace(std::string(lang), std::move(separator)).first->second;
}

}  // namespace brisle::typeset::shaping
