// Feeds arbitrary bytes to the font registry as a document font would come
// in, then asks every registered face what layout, painting and export ask.
// Refusals (FontError) are the expected outcome for most inputs; anything
// the sanitizers flag is a bug. Seed with a few small real fonts, e.g.
//   mkdir -p fuzz/corpus-font_register && cp build/asan/data/fonts/Carlito-Regular.ttf \
//     fuzz/corpus-font_register/

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"

using namespace brisle::typeset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HbFontRegistry registry;
  std::vector<FaceInfo> faces;
  try {
    faces = registry.registerFont(std::vector<std::uint8_t>(data, data + size));
  } catch (const FontError&) {
    return 0;
  }
  for (const FaceInfo& face : faces) {
    if (face.unitsPerEm <= 0 || face.descender > 0 || face.weight < 1 || face.weight > 1000) {
      __builtin_trap();
    }
    registry.lineMetrics("Arial", face.id);
    registry.match(face.family, 700, FontStyle::Italic);
    registry.fallbackFor(U'A', 400, FontStyle::Normal, "ja");
    std::vector<std::uint32_t> glyphs;
    for (char32_t c : U"Ag\u00E9\u6F22") {
      glyphs.push_back(registry.glyphFor(face.id, c));
      registry.glyphPath(face.id, glyphs.back());
    }
    registry.glyphPath(face.id, 0);
    if (registry.subset(face.id, glyphs).empty()) __builtin_trap();
  }
  return 0;
}
