// Crop, fold and registration marks of a sheet side.

#include "brisle/export/printer_marks.h"

#include <string>

#include "brisle/export/pdf_page_content.h"
#include "brisle/export/pdf_value.h"

namespace brisle::exporter {
namespace {

// Vertical marks at the middle line, above and below the content box.
void middleMarks(const model::Rect& box, double offset, std::vector<MarkLine>& out) {
  // y grows downwards here, so the top edge is box.y and marks above it have smaller values.
  const double middle = box.x + box.width / 2;
  const double top = box.y;
  const double bottom = box.y + box.height;
  const double end = offset + CROP_MARK_LENGTH;
  out.push_back({{middle, top - offset}, {middle, top - end}});
  out.push_back({{middle, bottom + offset}, {middle, bottom + end}});
}

// Adds two lines per corner, one horizontal and one vertical, both pointing away from the box. At
// the top left corner both signs are -1, so with offset 3 the lines start at x - 3 and y - 3,
// which leaves a gap beside the box.
void cornerMarks(const model::Rect& box, double offset, std::vector<MarkLine>& out) {
  const double end = offset + CROP_MARK_LENGTH;
  const double xs[] = {box.x, box.x + box.width};
  const double ys[] = {box.y, box.y + box.height};
  for (int row = 0; row < 2; ++row) {
    const double y = ys[row];
    const double dy = row == 0 ? -1 : 1;
    for (int column = 0; column < 2; ++column) {
      const double x = xs[column];
      const double dx = column == 0 ? -1 : 1;
      out.push_back({{x + dx * offset, y}, {x + dx * end, y}});
      out.push_back({{x, y + dy * offset}, {x, y + dy * end}});
    }
  }
}

// Adds the segment to the current path without painting it; the caller must follow with S.
void line(ContentStream& out, const MarkLine& mark) {
  out.op(num(mark.from.x) + " " + num(mark.from.y) + " m " + num(mark.to.x) + " " + num(mark.to.y) +
         " l");
}

// Draws a circle with a cross through it. Four cubic curves each cover a quarter, and k is the
// distance of their control points from the curve ends that makes them approximate a circle of
// radius r.
void target(ContentStream& out, model::Point centre) {
  const double r = REGISTRATION_TARGET_RADIUS;
  const double k = r * model::BEZIER_CIRCLE;
  const double x = centre.x;
  const double y = centre.y;
  out.path({model::moveTo(x + r, y), model::cubicTo(x + r, y + k, x + k, y + r, x, y + r),
            model::cubicTo(x - k, y + r, x - r, y + k, x - r, y),
            model::cubicTo(x - r, y - k, x - k, y - r, x, y - r),
            model::cubicTo(x + k, y - r, x + r, y - k, x + r, y), model::closePath()});
  out.op("S");
  const double arm = REGISTRATION_TARGET_ARM;
  line(out, {{x - arm, y}, {x + arm, y}});
  line(out, {{x, y - arm}, {x, y + arm}});
  out.op("S");
}

}  // namespace

SheetMarkLayout sheetMarkLayout(const model::Rect& contentBox, double markOffset,
                                std::size_t slotCount, SheetMiddle middle,
                                const SheetMarks& marks) {
  SheetMarkLayout layout;
  // Middle marks need two slots. A cut line joins the crop marks, while a fold goes to its own
  // list because writeSheetMarks dashes it.
  const bool twoSlots = slotCount == 2;
  if (marks.crop) {
    cornerMarks(contentBox, markOffset, layout.crop);
    if (twoSlots && middle == SheetMiddle::Cut) middleMarks(contentBox, markOffset, layout.crop);
  }
  if (marks.fold && twoSlots && middle == SheetMiddle::Fold) {
    middleMarks(contentBox, markOffset, layout.fold);
  }
  if (marks.registration) {
    // Centred in the band the crop marks occupy, so targets and marks share
    // the same strip of paper outside the bleed.
    const double t = markOffset + CROP_MARK_LENGTH / 2;
    const double x0 = contentBox.x;
    const double x1 = contentBox.x + contentBox.width;
    const double y0 = contentBox.y;
    const double y1 = contentBox.y + contentBox.height;
    const double middleY = (y0 + y1) / 2;
    layout.targets.push_back({x0 - t, middleY});
    layout.targets.push_back({x1 + t, middleY});
    // Two slots get targets at the centre of each half, which keeps them clear of the middle line:
    // a box from 0 to 400 gets them at 100 and 300.
    if (twoSlots) {
      const double quarter = contentBox.width / 4;
      for (const double x : {x0 + quarter, x1 - quarter}) {
        layout.targets.push_back({x, y0 - t});
        layout.targets.push_back({x, y1 + t});
      }
    } else {
      const double centreX = (x0 + x1) / 2;
      layout.targets.push_back({centreX, y0 - t});
      layout.targets.push_back({centreX, y1 + t});
    }
  }
  return layout;
}

// Expects coordinates in sheet space, which sheetMatrix maps to the page, and a CSReg colour space
// in the page's resources. An empty layout writes nothing.
void writeSheetMarks(ContentStream& out, const model::Matrix& sheetMatrix,
                     const SheetMarkLayout& layout) {
  if (layout.empty()) return;
  out.save();
  out.cm(sheetMatrix);
  // Stroke and fill in the registration colour, hairlines with butt caps.
  out.op("/CSReg CS /CSReg cs 1 SCN 1 scn " + num(MARK_LINE_WIDTH) + " w 0 J");
  if (!layout.crop.empty()) {
    for (const MarkLine& mark : layout.crop)
      line(out, mark);
    out.op("S");
  }
  if (!layout.fold.empty()) {
    out.op("[3 2] 0 d");
    for (const MarkLine& mark : layout.fold)
      line(out, mark);
    out.op("S");
    // Back to solid lines, or the targets below would be dashed as well.
    out.op("[] 0 d");
  }
  for (const model::Point centre : layout.targets)
    target(out, centre);
  out.op("Q");
}

}  // namespace brisle::exporter
