// Feeds arbitrary bytes to the Publisher structure reader: as a whole file
// when they look like a compound file, else as a "Contents" stream on its
// own, so the chunk and block parsers are reached without a valid
// container around them.

#include <cstddef>
#include <cstdint>
#include <span>

#include "brisle/import/budget.h"
#include "brisle/import/errors.h"
#include "brisle/import/pub/pub_file.h"
#include "brisle/import/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::import;
  const std::span<const std::uint8_t> bytes(data, size);
  ImportReportBuilder report;
  ImportBudget budget(report);
  if (isCompoundFile(bytes)) {
    try {
      const PubFile file = openPubFile(bytes, report, budget);
      if (file.publisherVersion.empty()) __builtin_trap();
    } catch (const PubFormatError&) {
    }
  } else {
    const PubContents contents = readContents(bytes, report, budget);
    if (contents.blocksRead > CONTENTS_MAX_BLOCKS) __builtin_trap();
    if (contents.chunks.size() > CONTENTS_MAX_CHUNKS) __builtin_trap();
  }
  report.build();
  return 0;
}
