// Feeds arbitrary bytes to the markup readers and the HTML converter: the
// tolerant XML reader in both modes, the CSS colour reader, and the whole
// text path that a dropped HTML file takes. None of them may fail, and the
// paragraphs they produce must be records a publication can hold.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brisle/import/html.h"
#include "brisle/import/markup.h"
#include "brisle/import/text_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle::import;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parseXml(text);
  (void)parseXml(text, MarkupOptions{true});
  if (size < 256) (void)parseCssColor(text);
  const TextConversion conversion = textFileToParagraphs({data, size}, "page.html");
  for (const auto& paragraph : conversion.paragraphs) {
    if (paragraph["runs"].empty()) __builtin_trap();
  }
  return 0;
}
