// Feeds arbitrary bytes to the Publisher text reader as a text stream, with
// resolvers that know a few colours and objects, and checks the shape of
// what comes out: every story has a paragraph and every paragraph a run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "brisle/import/budget.h"
#include "brisle/import/pub/pub_text.h"
#include "brisle/import/report.h"
#include "brisle/model/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::import;
  using brisle::model::Value;
  const std::span<const std::uint8_t> bytes(data, size);
  ImportReportBuilder report;
  ImportBudget budget(report);
  const PubTextContext context{[](std::uint32_t slot) -> Value {
                                 if (slot % 2 == 0)
                                   return Value::object({{"space", "scheme"}, {"slot", slot}});
                                 return nullptr;
                               },
                               [](std::uint32_t objectId) -> std::optional<std::string> {
                                 if (objectId < 8) return std::to_string(objectId);
                                 return std::nullopt;
                               },
                               report, budget};
  const PubText text = readQuillText(bytes, context);
  for (const auto& [id, story] : text.stories) {
    if (story.paragraphs.empty()) __builtin_trap();
    for (const auto& paragraph : story.paragraphs) {
      if (paragraph["runs"].empty()) __builtin_trap();
    }
    if (story.tableCellEnds) {
      for (const std::size_t end : *story.tableCellEnds) {
        if (end >= story.paragraphs.size()) __builtin_trap();
      }
    }
  }
  report.build();
  return 0;
}
