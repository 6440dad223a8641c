// Sheet sides written as PDF pages that place page forms.

#include "brisle/export/impose_pdf.h"

#include "brisle/export/printer_marks.h"

namespace brisle::exporter {
namespace {

// Draws one page into its slot: the page form is registered in the sheet's resources, then painted
// inside its own saved graphics state so that its matrix and clip do not reach the next slot.
void placePage(PdfRenderer& renderer, const SheetPlan& plan, const SheetGeometry& geometry,
               std::size_t slot, std::size_t pageIndex, ContentStream& out, PdfResources& res,
               PdfArray& annots) {
  const PageForm& form = renderer.pageForm(pageIndex, geometry.bleedAllowance);
  res.xObject(form.name, form.ref);
  const SlotPlacement placement =
      slotPlacement(renderer.doc(), plan, geometry, slot, pageIndex, form.clip);
  out.save().cm(placement.matrix);
  out.rect(placement.clip.x, placement.clip.y, placement.clip.width, placement.clip.height)
      .op("W n");
  // The clip is already fixed at this point, so the shift moves the page content and leaves the
  // clip where it is.
  if (placement.shift != 0) out.cm(model::translation(placement.shift, 0));
  out.op("/" + form.name + " Do").restore();
  // Link annotations lie outside the content stream and are not moved by cm, so they need the
  // matrix and the clip passed explicitly.
  renderer.writeLinks(form.links, placement.contentMatrix(), placement.clip, annots);
}

}  // namespace

// A value other than side or saddle keeps the default imposition of SheetPlanOptions.
SheetPlanOptions sheetPlanOptions(const PdfExportOptions& options) {
  SheetPlanOptions plan;
  if (options.imposition == "side") plan.imposition = Imposition::Side;
  if (options.imposition == "saddle") plan.imposition = Imposition::Saddle;
  plan.creep = options.creep;
  plan.flipBackSides = options.flipBackSides;
  return plan;
}

SheetMarks sheetMarks(const PdfExportOptions& options) {
  SheetMarks marks;
  marks.crop = options.cropMarks;
  if (options.marks) {
    // An explicit crop setting wins, even when false; an unset one falls back to cropMarks. Fold
    // and registration have no such fallback.
    marks.crop = options.marks->crop.value_or(options.cropMarks);
    marks.fold = options.marks->fold;
    marks.registration = options.marks->registration;
  }
  return marks;
}

// Writes one PDF page per plan from planSheets. The sheet options are the same for the whole run
// and are set up once; geometry, content, resources and annotations are built anew for each plan,
// so nothing drawn carries over between sheets.
void imposeSheets(PdfRenderer& renderer, const std::vector<std::size_t>& pages) {
  const PdfExportOptions& options = renderer.options();
  const model::Value& doc = renderer.doc();
  const SheetLayout layout = options.layout == PdfPageLayout::ReaderSpreads
                                 ? SheetLayout::ReaderSpreads
                                 : SheetLayout::PrinterSpreads;
  const model::Value& setup = doc["setup"];

  SheetGeometryOptions sheetOptions;
  sheetOptions.pageWidth = setup["width"].asNumber();
  sheetOptions.pageHeight = setup["height"].asNumber();
  sheetOptions.bleed = setup["bleed"].asNumber();
  sheetOptions.includeBleed = options.includeBleed;
  sheetOptions.marks = sheetMarks(options);
  sheetOptions.sheet = sheetSizeFor(doc, layout, options.sheet);
  sheetOptions.scaleToFit = options.scaleToFit;

  const std::size_t pageCount = renderer.pageCount();
  for (const SheetPlan& plan : planSheets(doc, layout, pages, sheetPlanOptions(options))) {
    const SheetGeometry geometry = sheetGeometry(plan, sheetOptions);
    ContentStream out;
    PdfResources res;
    PdfArray annots;
    for (std::size_t slot = 0; slot < plan.slots.size(); ++slot) {
      const SlotPage page = plan.slots[slot];
      // A blank position leaves its half of the sheet empty.
      if (!page || *page >= pageCount) continue;
      placePage(renderer, plan, geometry, slot, *page, out, res, annots);
    }
    if (sheetOptions.marks.any()) {
      // writeSheetMarks selects the colour space by the name CSReg, which this page's resources
      // have to define. Marks come after the pages and paint over them.
      renderer.useRegistrationColorSpace(res);
      writeSheetMarks(out, geometry.sheetMatrix,
                      sheetMarkLayout(geometry.contentBox(), geometry.markOffset, plan.slots.size(),
                                      plan.middle, sheetOptions.marks));
    }
    PdfPageBoxes boxes;
    boxes.media = geometry.mediaBox();
    boxes.trim = geometry.trimBox();
    boxes.bleed = geometry.bleedBox();
    renderer.writePage(boxes, out, res, annots);
  }
}

}  // namespace brisle::exporter
