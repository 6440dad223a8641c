#include "shaping/decimal_separator.h"

#include <map>

#include "brisle/model/text_services.h"

namespace brisle::typeset::shaping {

const std::string& decimalSeparatorFor(std::string_view lang) {
  static std::map<std::string, std::string, std::less<>> memo;
  auto found = memo.find(lang);
  if (found != memo.end()) return found->second;
  std::string separator = model::textServices().decimalSeparator(lang);
  // push_back rather than assigning a literal: g++ 12 at -O3 warns falsely there.
  if (separator.empty()) separator.push_back('.');
  return memo.emplace(std::string(lang), std::move(separator)).first->second;
}

}  // namespace brisle::typeset::shaping
