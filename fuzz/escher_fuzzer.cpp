// Fuzzer for the Publisher drawing layer: the input is a drawing stream and,
// after a split point given by its first two bytes, a delay stream. Every
// shape the stream holds is built (half of them with a made-up "Contents"
// record, so that tables and BorderArt are reached) and the first pictures
// of the store are decoded under a small picture budget.

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>

#include "brisle/import/budget.h"
#include "brisle/import/pub/contents.h"
#include "brisle/import/pub_drawing/escher_pictures.h"
#include "brisle/import/pub_drawing/escher_records.h"
#include "brisle/import/pub_drawing/escher_shapes.h"
#include "brisle/import/report.h"

namespace {

using namespace brisle::import;

void collectSequences(const DrawingShape& shape, std::set<std::uint32_t>& out) {
  if (shape.sequence) out.insert(*shape.sequence);
  for (const DrawingShape& child : shape.children)
    collectSequences(child, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t split = std::min<std::size_t>(size - 2, input[0] | (input[1] << 8));
  const auto drawing = input.subspan(2, size - 2 - split);
  const auto delay = input.subspan(size - split);

  ImportReportBuilder report;
  ImportBudget budget(report);
  const DrawingLayer layer = readDrawingLayer(drawing, report);

  std::set<std::uint32_t> sequences;
  for (const Drawing& d : layer.drawings) {
    for (const DrawingShape& shape : d.shapes)
      collectSequences(shape, sequences);
  }
  PubContents contents;
  contents.pageWidthEmu = 612 * 12700;
  contents.pageHeightEmu = 792 * 12700;
  contents.palette = {0x000000FF, std::nullopt};
  for (std::uint32_t sequence : sequences) {
    if (sequence % 2 != 0) continue;
    PubShapeRecord record;
    record.sequence = sequence;
    record.widthEmu = sequence * 1000;
    if (sequence % 4 == 0) record.borderArtId = 1;
    if (sequence % 8 == 0) {
      record.storyId = sequence;
      record.table = PubTable{sequence % 7, sequence % 5, {}, {}, {{0, sequence, 0, sequence}}};
    }
    contents.shapes[sequence] = record;
  }
  ShapeBuilder builder(layer, contents, report, budget);
  std::set<std::uint32_t> images;
  for (std::uint32_t sequence : sequences) {
    if (auto shapes = builder.buildShape(sequence)) {
      for (const PubShape& shape : *shapes) {
        if (shape.imageId && images.size() < 8) images.insert(*shape.imageId);
      }
    }
  }
  builder.finishChains();
  for (std::uint32_t id = 1; id <= 4; ++id)
    images.insert(id);
  PictureStoreBudget pictures;
  pictures.bytes = 8u << 20;
  decodePictures(drawing, delay, report, images, pictures);
  return 0;
}
