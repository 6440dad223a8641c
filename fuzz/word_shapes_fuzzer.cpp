// Feeds arbitrary bytes to the font registry, then lets the shaper decide
// whether each face may be shaped word by word (it reads the face's GSUB
// and GPOS lookup lists itself) and shapes a run twice, the second time
// through the word memo. Seed with a few real fonts, e.g.
//   mkdir -p fuzz/corpus-word_shapes && cp build/asan/data/fonts/Carlito-Regular.ttf \
//     build/asan/data/fonts/NotoSans-Regular.ttf fuzz/corpus-word_shapes/

#include <cstddef>
#include <cstdint>
#include <vector>

#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/shaping/shaping.h"

using namespace brisle::typeset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  HbFontRegistry registry;
  std::vector<FaceInfo> faces;
  try {
    faces = registry.registerFont(std::vector<std::uint8_t>(data, data + size));
  } catch (const FontError&) {
    return 0;
  }
  const std::u32string text = U"Office AV, fi \u0386\u0389 the end ";
  for (const FaceInfo& face : faces) {
    const FaceRecord& record = registry.record(face.id);
    shapesWordByWord(record, "Grek");
    ShapedSegment segment;
    segment.fontId = face.id;
    segment.size = 12;
    segment.script = "Latn";
    segment.cps.assign(text.begin(), text.end());
    for (std::uint32_t i = 0; i < text.size(); ++i)
      segment.clusters.push_back(i);
    const auto first = shapeSegment(registry, segment, segment.cps, segment.clusters,
                                    AtParagraphStart::Yes, AtParagraphEnd::Yes);
    const auto again = shapeSegment(registry, segment, segment.cps, segment.clusters,
                                    AtParagraphStart::Yes, AtParagraphEnd::Yes);
    if (first != again) __builtin_trap();
  }
  return 0;
}
