// Fuzzer for the whole Publisher import: the input is a file's bytes. Seeded
// with the Publisher files of the shared corpus, most mutations land in the
// streams' data (the compound file's sectors are not checksummed), so the
// document structure, text, drawing layer, pictures and the mapping to a
// publication all see damaged input. A refusal is a valid outcome; any
// other exception, a crash or a hang is a fault.

#include <cstddef>
#include <cstdint>

#include "brisle/import/errors.h"
#include "brisle/import/pub/pub_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)brisle::import::importPub(brisle::import::ByteView(data, size), "fuzz.pub");
  } catch (const brisle::import::PubFormatError&) {
  }
  return 0;
}
