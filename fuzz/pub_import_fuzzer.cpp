// Fuzzer for the whole Publisher import. An input that is a compound file
// is imported as it is: seeded with the Publisher files of the shared
// corpus, most mutations land in the streams' data (the sectors are not
// checksummed). Any other input is split into the streams a Publisher file
// holds (three u16 lengths, then "Contents", the text stream and the
// drawing stream; the rest is the delay stream) and wrapped in a compound
// file, so that small inputs reach the structure, text, drawing layer,
// pictures and the mapping quickly. A refusal is a valid outcome; any other
// exception, a crash or a hang is a fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "../packages/import/tests/compound/compound_builder.h"
#include "brisle/import/compound/compound_file.h"
#include "brisle/import/errors.h"
#include "brisle/import/pub/pub_import.h"

namespace {

using brisle::import::ByteView;

std::vector<std::uint8_t> wrapStreams(ByteView input) {
  std::size_t at = 6;
  const auto take = [&](std::size_t length) {
    const ByteView part = input.subspan(
        std::min(at, input.size()), std::min(length, input.size() - std::min(at, input.size())));
    at += part.size();
    return std::vector<std::uint8_t>(part.begin(), part.end());
  };
  const auto length = [&](std::size_t i) -> std::size_t {
    return input.size() >= 6 ? input[2 * i] | (input[2 * i + 1] << 8) : 0;
  };
  std::vector<brisle::import::testing::CompoundStreamSpec> streams;
  streams.push_back({"Contents", take(length(0))});
  streams.push_back({"Quill/QuillSub/CONTENTS", take(length(1))});
  streams.push_back({"Escher/EscherStm", take(length(2))});
  streams.push_back({"Escher/EscherDelayStm", take(input.size())});
  return brisle::import::testing::buildCompound(streams).bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  std::vector<std::uint8_t> wrapped;
  ByteView file = input;
  if (!brisle::import::isCompoundFile(input)) {
    wrapped = wrapStreams(input);
    file = wrapped;
  }
  try {
    (void)brisle::import::importPub(file, "fuzz.pub");
  } catch (const brisle::import::PubFormatError&) {
  }
  return 0;
}
