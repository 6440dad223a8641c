// Feeds arbitrary bytes to the compound file reader and reads every stream
// it lists. Refusals are the expected outcome for almost every input;
// anything the sanitizers flag, or a walk that does not end, is a bug.

#include <cstddef>
#include <cstdint>
#include <span>

#include "brisle/import/compound/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (!brisle::import::isCompoundFile(bytes)) return 0;
  try {
    auto file = brisle::import::readCompoundFile(bytes);
    for (const auto& entry : file.entries()) {
      if (entry.type != brisle::import::CompoundEntryType::Stream) continue;
      try {
        const auto stream = file.stream(entry.path);
        // A stream never comes back larger than it claims or than the file.
        // (Paths that differ only in case name the same, later stream.)
        const auto claimed = file.streamSize(entry.path);
        if (stream && (!claimed || stream->size() > *claimed || stream->size() > size)) {
          __builtin_trap();
        }
      } catch (const brisle::import::CfbError&) {
      }
    }
  } catch (const brisle::import::CfbError&) {
  }
  return 0;
}
