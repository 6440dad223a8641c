// Where the content of a sheet side lands on its paper, and where each
// slot's page goes within it.

#include <algorithm>
#include <cmath>

#include "brisle/export/imposition.h"
#include "brisle/export/pdf_page_content.h"
#include "brisle/export/printer_marks.h"
#include "brisle/model/spreads.h"

namespace brisle::exporter {
namespace {

// Content within this much of the sheet counts as fitting: paper sizes are
// stored unrounded, page sizes often rounded to the point.
constexpr double FIT_TOLERANCE = 0.01;
// Lowest scale that fitting may choose. Margins that take up the whole paper leave a fit width or
// height of zero or less, and without this floor the content would vanish or be mirrored.
constexpr double MINIMUM_SCALE = 0.001;

double round4(double value) {
  return std::round(value * 10000) / 10000;
}

// Rounds the corners first and takes the size as their difference, so that x plus width still
// meets the rounded far edge. With x0 = 0.00004 and x1 = 1.00008 the edges become 0 and 1.0001 and
// the width 1.0001, where rounding the width by itself would give 1.
model::Rect roundedBox(double x0, double y0, double x1, double y1) {
  return {round4(x0), round4(y0), round4(x1) - round4(x0), round4(y1) - round4(y0)};
}

// A square counts as landscape.
bool isLandscape(double width, double height) {
  return width >= height;
}

}  // namespace

// Measured downwards from the top of the sheet like originY, while the trim and bleed boxes below
// are flipped to measure upwards from its bottom.
model::Rect SheetGeometry::contentBox() const {
  return {originX, originY, contentWidth * scale, contentHeight * scale};
}

model::Rect SheetGeometry::mediaBox() const {
  return roundedBox(0, 0, sheetWidth, sheetHeight);
}

model::Rect SheetGeometry::trimBox() const {
  const double top = sheetHeight - originY;
  return roundedBox(originX, top - pageHeight * scale, originX + contentWidth * scale, top);
}

// Without includeBleed the allowance is 0 and nothing is added to the trim box. The clamps keep
// the box on the paper when the bleed would run past its edge.
model::Rect SheetGeometry::bleedBox() const {
  const double grow = bleedAllowance * scale;
  const double top = sheetHeight - originY;
  return roundedBox(std::max(0.0, originX - grow), std::max(0.0, top - pageHeight * scale - grow),
                    std::min(sheetWidth, originX + contentWidth * scale + grow),
                    std::min(sheetHeight, top + grow));
}

// The steps build on each other: the margin and content size give the paper, the paper gives the
// scale, and the scale gives the origin that centres the content.
SheetGeometry sheetGeometry(const SheetPlan& plan, const SheetGeometryOptions& options) {
  SheetGeometry geometry;
  geometry.pageWidth = options.pageWidth;
  geometry.pageHeight = options.pageHeight;
  geometry.bleed = std::max(0.0, options.bleed);
  geometry.bleedAllowance = options.includeBleed ? geometry.bleed : 0;
  // Marks reserve the full bleed even when includeBleed is off, because markOffset counts it too.
  geometry.margin = options.marks.any()
                        ? geometry.bleed + CROP_MARK_OFFSET + CROP_MARK_LENGTH + MARK_MARGIN
                        : geometry.bleedAllowance;
  geometry.contentWidth = static_cast<double>(plan.slots.size()) * options.pageWidth;
  geometry.contentHeight = options.pageHeight;

  const double margin = geometry.margin;
  // A size of zero or less is treated like no size at all, and the paper is then cut to the
  // content plus its margins. sheetSizeFor gives such zeros for a booklet without sheet measures.
  if (options.sheet && options.sheet->width > 0 && options.sheet->height > 0) {
    geometry.sheetWidth = options.sheet->width;
    geometry.sheetHeight = options.sheet->height;
    // Turns the paper to match the content: two pages of 420 x 595 make 840 x 595, so paper of 595
    // x 842 becomes 842 x 595.
    if (isLandscape(geometry.contentWidth, geometry.contentHeight) !=
        isLandscape(geometry.sheetWidth, geometry.sheetHeight)) {
      std::swap(geometry.sheetWidth, geometry.sheetHeight);
    }
  } else {
    geometry.sheetWidth = geometry.contentWidth + 2 * margin;
    geometry.sheetHeight = geometry.contentHeight + 2 * margin;
  }

  // Scaling to fit makes room for the marks and the bleed too: content that
  // exactly fills the paper (two A5 pages on A4) would otherwise keep its
  // size and lose its marks beyond the paper's edge.
  if (options.scaleToFit && geometry.contentWidth > 0 && geometry.contentHeight > 0) {
    // With that paper and a margin of 20, the room is 802 x 555. The ratios are 0.955 and 0.933,
    // and the smaller one wins so that both directions fit.
    const double fitWidth = geometry.sheetWidth - 2 * margin;
    const double fitHeight = geometry.sheetHeight - 2 * margin;
    const bool fits = geometry.contentWidth <= fitWidth + FIT_TOLERANCE &&
                      geometry.contentHeight <= fitHeight + FIT_TOLERANCE;
    if (!fits) {
      geometry.scale = std::max(MINIMUM_SCALE, std::min(fitWidth / geometry.contentWidth,
                                                        fitHeight / geometry.contentHeight));
    }
  }

  // Centres the scaled content. Content larger than the paper gets a negative origin and overhangs
  // equally on both sides.
  geometry.originX = (geometry.sheetWidth - geometry.contentWidth * geometry.scale) / 2;
  geometry.originY = (geometry.sheetHeight - geometry.contentHeight * geometry.scale) / 2;
  // The bleed shrinks with the page, but the gap between bleed and mark stays the same on paper at
  // any scale.
  geometry.markOffset = geometry.bleed * geometry.scale + CROP_MARK_OFFSET;

  geometry.sheetMatrix = model::Matrix{1, 0, 0, -1, 0, geometry.sheetHeight};
  if (plan.rotate180) {
    // The half turn sends (x, y) to (width - x, height - y); together with the flip the result is
    // (width - x, y).
    geometry.sheetMatrix =
        model::multiply(geometry.sheetMatrix,
                        model::Matrix{-1, 0, 0, -1, geometry.sheetWidth, geometry.sheetHeight});
  }
  return geometry;
}

model::Matrix SlotPlacement::contentMatrix() const {
  return model::multiply(matrix, model::translation(shift, 0));
}

SlotPlacement slotPlacement(const model::Value& doc, const SheetPlan& plan,
                            const SheetGeometry& geometry, std::size_t slot, std::size_t pageIndex,
                            const model::Rect& pageClip) {
  const double scale = geometry.scale;
  const double pageWidth = geometry.pageWidth;
  SlotPlacement placement;
  placement.matrix = model::multiply(
      geometry.sheetMatrix,
      model::Matrix{scale, 0, 0, scale,
                    geometry.originX + static_cast<double>(slot) * pageWidth * scale,
                    geometry.originY});

  // Creep moves a page towards the fold: right for the page left of it.
  double direction = slot == 0 ? 1 : -1;
  // In a facing document the page's own side decides, so a right-hand page moves left even in slot
  // 0.
  if (model::isFacing(doc)) direction = model::isLeftPage(doc, pageIndex) ? 1 : -1;
  placement.shift = plan.creep * direction;

  double left = pageClip.x;
  double right = pageClip.x + pageClip.width;
  // Two pages side by side are cut off at their shared edge so that neither bleeds onto the other.
  // For a page 420 wide and a clip from -9 to 429, slot 0 keeps -9 to 420 and slot 1 keeps 0 to
  // 429.
  if (plan.slots.size() == 2) {
    if (slot == 0) right = std::min(right, pageWidth);
    if (slot == 1) left = std::max(left, 0.0);
  }
  placement.clip = {left, pageClip.y, std::max(0.0, right - left), pageClip.height};
  return placement;
}

}  // namespace brisle::exporter
