// Untrusted SVG text through the converter, the placing transaction and the
// geometric readers on their own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "brisle/import/errors.h"
#include "brisle/import/session_editor.h"
#include "brisle/import/svg/svg_geometry.h"
#include "brisle/import/svg/svg_import.h"
#include "brisle/model/defaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brisle;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  import::parsePathData(text);
  import::parseTransform(text);
  import::parseSvgLength(text, 100, 16);

  import::SessionEditor editor(model::createDocument());
  try {
    import::placeSvg(editor, std::span<const std::uint8_t>(data, size), "fuzz.svg");
  } catch (const import::ImportError&) {
    // A refused edit is a valid outcome; anything else escaping is a fault.
  }
  return 0;
}
