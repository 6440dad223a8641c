// Feeds arbitrary bytes to the text path of a Markdown file (decoding and
// the Markdown converter) and of a plain text file. Unclosed constructs and
// deep nesting must stay text, bounded in time and depth.

#include <cstddef>
#include <cstdint>

#include "brisle/import/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::import;
  for (const char* name : {"notes.md", "notes.txt"}) {
    const TextConversion conversion = textFileToParagraphs({data, size}, name);
    for (const auto& paragraph : conversion.paragraphs) {
      if (paragraph["runs"].empty()) __builtin_trap();
    }
  }
  return 0;
}
