// Feeds arbitrary text to the JSON reader and, when it parses, to validation
// and repair, then checks that the repaired publication is stable: repairing
// it again must change nothing and report no repairs.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brisle/model/container.h"
#include "brisle/model/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::model;
  Value json;
  try {
    json = parseJson(decodeUtf8Lossy({reinterpret_cast<const char*>(data), size}));
  } catch (const JsonError&) {
    return 0;
  }
  ValidationResult first;
  try {
    first = validateDocument(json);
  } catch (const DocumentError&) {
    return 0;
  }
  ValidationResult second = validateDocument(parseJson(toJson(first.doc)));
  if (toJson(second.doc) != toJson(first.doc)) __builtin_trap();
  for (const auto& warning : second.warnings) {
    if (warning.find("repaired") != std::string::npos) __builtin_trap();
  }
  return 0;
}
