// Feeds arbitrary bytes to the publication reader. Refusals are the expected
// outcome for almost every input; anything else the sanitizers flag is a bug.
// A small size limit keeps inputs that declare huge entries fast.

#include <cstddef>
#include <cstdint>
#include <span>

#include "brisle/model/container.h"
#include "brisle/model/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  brisle::model::ContainerReadOptions options;
  options.maxUncompressedBytes = 16 << 20;
  try {
    auto loaded = brisle::model::readContainer(std::span(data, size), options);
    // What was read must write and read back.
    auto again = brisle::model::readContainer(
        brisle::model::writeContainer(loaded.doc, loaded.assets), options);
    if (brisle::model::toJson(again.doc) != brisle::model::toJson(loaded.doc)) __builtin_trap();
  } catch (const brisle::model::DocumentError&) {
  }
  // The JSON layer on its own, with the same bytes as text.
  try {
    brisle::model::validateDocument(brisle::model::parseJson(
        brisle::model::decodeUtf8Lossy({reinterpret_cast<const char*>(data), size})));
  } catch (const brisle::model::JsonError&) {
  } catch (const brisle::model::DocumentError&) {
  }
  return 0;
}
