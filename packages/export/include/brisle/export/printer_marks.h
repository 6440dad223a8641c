#pragma once

// Printer marks around the content of a sheet side: crop marks at the
// corners of the trim, fold or cut marks at the middle of a two-page side,
// and registration targets beside the content. They are drawn in the
// registration colour, which prints on every separation, so a printer can
// trim, fold and check the alignment of the plates from any one of them.
//
// Every mark keeps `markOffset` clear of the content box (the bleed and a
// small gap), so none can show inside the trimmed page or its bleed.

#include <cstddef>
#include <vector>

#include "brisle/export/content_stream.h"
#include "brisle/export/imposition.h"
#include "brisle/model/geometry.h"

namespace brisle::exporter {

// Lines are MARK_LINE_WIDTH wide with butt caps and CROP_MARK_LENGTH long;
// fold marks are dashed 3 on, 2 off. A registration target is a circle with
// cross-hairs through its centre.
inline constexpr double REGISTRATION_TARGET_RADIUS = 6;
inline constexpr double REGISTRATION_TARGET_ARM = 9;  // half the length of a cross-hair line

struct MarkLine {
  model::Point from;
  model::Point to;
  friend bool operator==(const MarkLine&, const MarkLine&) = default;
};

// In top-down sheet space.
struct SheetMarkLayout {
  std::vector<MarkLine> crop;  // corner marks, then cut marks at the middle
  std::vector<MarkLine> fold;
  std::vector<model::Point> targets;  // centres of the registration targets
  bool empty() const { return crop.empty() && fold.empty() && targets.empty(); }
};

// `contentBox` is the scaled content in top-down sheet space.
SheetMarkLayout sheetMarkLayout(const model::Rect& contentBox, double markOffset,
                                std::size_t slotCount, SheetMiddle middle, const SheetMarks& marks);

// The marks of a sheet side in its own q … Q pair. The caller names the
// registration colour space `CSReg` in the stream's resources
// (PdfRenderer::useRegistrationColorSpace).
void writeSheetMarks(ContentStream& out, const model::Matrix& sheetMatrix,
                     const SheetMarkLayout& layout);

}  // namespace brisle::exporter
