// The renderer's document-wide state: graphics states, resource names, the
// registration colour space, page objects, single pages with their crop
// marks, and page forms for sheets.

#include <algorithm>
#include <string>

#include "brisle/export/pdf_page_content.h"
#include "pdf_numbers.h"

namespace brisle::exporter {

using page::grownRect;
using page::intersectRects;
using page::rectArray;
using page::roundTo;

// fontEmbedder_ and images_ get the same writer as the pages, so references they hand out are
// valid in the page resources.
PdfRenderer::PdfRenderer(PdfWriter& writer, PdfRef pageTree, const model::Value& doc,
                         const typeset::DocumentLayout* layout,
                         const typeset::HbFontRegistry& fonts, const model::AssetStore& assets,
                         const PdfExportOptions& options)
    : w_(writer),
      pageTree_(pageTree),
      doc_(doc),
      layout_(layout),
      fonts_(fonts),
      assets_(assets),
      opts_(options),
      fontEmbedder_(writer, fonts, FontEmbedderOptions{options.noSubset}),
      images_(writer) {}

std::size_t PdfRenderer::pageCount() const {
  return doc_["pages"].size();
}

// Builds the scene anew on every call. pageForm keeps its result in the cached form, while
// writeSinglePage uses it once.
render::PageScene PdfRenderer::scene(std::size_t pageIndex) const {
  render::PageSceneOptions sceneOptions;
  sceneOptions.availableAssets = &assets_;
  return render::buildPageScene(doc_, layout_, pageIndex, sceneOptions);
}

// Each prefix has its own counter, which starts at zero and is raised before use, so the first
// name ends in 1.
std::string PdfRenderer::nextName(std::string_view prefix) {
  int& count = counter_[std::string(prefix)];
  return std::string(prefix) + std::to_string(++count);
}

std::string PdfRenderer::extGState(double fillAlpha, double strokeAlpha, PdfResources& res) {
  const std::string key = num(fillAlpha, 4) + "/" + num(strokeAlpha, 4);
  auto found = gsCache_.find(key);
  if (found == gsCache_.end()) {
    const std::string resourceName = "GS" + std::to_string(gsCache_.size() + 1);
    const PdfRef ref = w_.add(PdfDict{{"Type", name("ExtGState")},
                                      {"ca", roundTo(fillAlpha, 4)},
                                      {"CA", roundTo(strokeAlpha, 4)}});
    found = gsCache_.emplace(key, std::make_pair(resourceName, ref)).first;
  }
  // Needed on a cache hit too: the object is shared, but every page or form lists the names it
  // uses in its own resources.
  res.extGState(found->second.first, found->second.second);
  return found->second.first;
}

// The colour space object is written on first use and then reused; the resource entry is added on
// each call, because content that selects /CSReg must find it in its own resources.
void PdfRenderer::useRegistrationColorSpace(PdfResources& res) {
  if (!registration_) {
    // Separation "All" paints on every plate: marks show on each separation.
    const PdfDict tint{{"FunctionType", 2},
                       {"Domain", PdfArray{0, 1}},
                       {"C0", PdfArray{0, 0, 0, 0}},
                       {"C1", PdfArray{1, 1, 1, 1}},
                       {"N", 1}};
    registration_ = w_.add(PdfArray{name("Separation"), name("All"), name("DeviceCMYK"), tint});
  }
  res.colorSpace("CSReg", *registration_);
}

// Writes the content stream first, since the page dictionary needs its reference, then records the
// page in kids_ in the order of the calls.
PdfRef PdfRenderer::writePage(const PdfPageBoxes& boxes, const ContentStream& content,
                              const PdfResources& res, const PdfArray& annots) {
  const PdfRef contents = w_.addStream({}, content.toString());
  // The caller's resources are const, so DefaultRGB goes into a copy.
  PdfResources pageResources = res;
  // Applies only to a four-component output intent that comes with an RGB profile. A DefaultRGB
  // entry makes DeviceRGB colours in the page's content read through that profile; the profile is
  // embedded once and shared by later pages.
  if (opts_.pdfx && opts_.pdfx->components == 4 && !opts_.pdfx->rgbProfile.empty()) {
    if (!defaultRgb_)
      defaultRgb_ = w_.add(PdfArray{
          name("ICCBased"), w_.addStream(PdfDict{{"N", 3}, {"Alternate", name("DeviceRGB")}},
                                         std::span<const std::uint8_t>(opts_.pdfx->rgbProfile))});
    pageResources.colorSpace("DefaultRGB", *defaultRgb_);
  }
  PdfDict pageDict{{"Type", name("Page")},
                   {"Parent", pageTree_},
                   {"MediaBox", rectArray(boxes.media)},
                   {"TrimBox", rectArray(boxes.trim)},
                   {"BleedBox", rectArray(boxes.bleed)},
                   {"Resources", pageResources.toDict()},
                   {"Contents", contents}};
  if (!annots.empty()) pageDict.set("Annots", annots);
  const PdfRef ref = w_.add(std::move(pageDict));
  kids_.push_back(ref);
  return ref;
}

// Draws one page onto a sheet of its own. A 200 by 100 page with bleed 10, includeBleed set and no
// marks has margin 10: the media box is 220 by 120, the trim box starts at (10, 10) and the bleed
// box fills the media box.
void PdfRenderer::writeSinglePage(std::size_t pageIndex) {
  const render::PageScene pageScene = scene(pageIndex);
  const double width = pageScene.width, height = pageScene.height;
  const double bleed = std::max(0.0, pageScene.bleed);
  const double shown = opts_.includeBleed ? bleed : 0;
  // Marks start outside the full bleed even when the bleed itself is not shown, so their margin
  // counts bleed rather than shown.
  const double margin = opts_.wantsPageCropMarks()
                            ? bleed + CROP_MARK_OFFSET + CROP_MARK_LENGTH + MARK_MARGIN
                            : shown;
  // y grows upwards in PDF; the trim box sits at (margin, margin).
  const model::Matrix toPdf{1, 0, 0, -1, margin, height + margin};
  // Still in page coordinates with y down, which is why the clip below is written after the cm
  // operator.
  const model::Rect visible =
      intersectRects(pageScene.clip, grownRect({0, 0, width, height}, shown));

  ContentStream out;
  PdfResources res;
  PdfArray annots;
  out.save().cm(toPdf);
  // Without a margin the media box is the page and clips by itself.
  if (margin > 0) out.rect(visible.x, visible.y, visible.width, visible.height).op("W n");
  // Holds a pointer to the local annots, so it must be set before drawNodes and reset before this
  // function returns.
  linkTarget_ = LinkTarget{toPdf, visible, &annots};
  DrawState state{&out, &res, {}, 1, false};
  drawNodes(pageScene.nodes, state);
  linkTarget_.reset();
  out.restore();
  // Drawn after the restore, because the page clip would otherwise cut the marks away.
  if (opts_.wantsPageCropMarks()) drawCropMarks(out, res, pageScene, toPdf);

  PdfPageBoxes boxes;
  boxes.media = {0, 0, width + 2 * margin, height + 2 * margin};
  boxes.trim = {margin, margin, width, height};
  boxes.bleed = grownRect(boxes.trim, shown);
  writePage(boxes, out, res, annots);
}

// Adds two short lines at each trim corner, one along each axis, pointing away from the page. The
// caller must have left the graphics state outside the page clip.
void PdfRenderer::drawCropMarks(ContentStream& out, PdfResources& res,
                                const render::PageScene& pageScene, const model::Matrix& toPdf) {
  useRegistrationColorSpace(res);
  const double start = std::max(0.0, pageScene.bleed) + CROP_MARK_OFFSET;
  const double end = start + CROP_MARK_LENGTH;
  out.save().cm(toPdf).op("/CSReg CS 1 SCN " + num(MARK_LINE_WIDTH) + " w 0 J");
  auto line = [&out](double x0, double y0, double x1, double y1) {
    out.op(num(x0) + ' ' + num(y0) + " m " + num(x1) + ' ' + num(y1) + " l");
  };
  // The direction follows the edge: at x 0 the line runs towards negative x, at the page width
  // towards positive x, and likewise for y. All eight segments collect in one path that the single
  // S strokes.
  for (const double x0 : {0.0, pageScene.width}) {
    const double dx = x0 == 0 ? -1 : 1;
    for (const double y0 : {0.0, pageScene.height}) {
      const double dy = y0 == 0 ? -1 : 1;
      line(x0 + dx * start, y0, x0 + dx * end, y0);
      line(x0, y0 + dy * start, x0, y0 + dy * end);
    }
  }
  out.op("S").restore();
}

// Returns the page as a form XObject for placing on sheets, drawing it only on the first request
// for this page and allowance. The content stays in page coordinates with y down, as no flip is
// applied here.
PageForm& PdfRenderer::pageForm(std::size_t pageIndex, double bleedAllowance) {
  // The allowance belongs to the key because it changes the clip and so the BBox; it is compared
  // exactly, without rounding.
  const auto key = std::make_pair(pageIndex, bleedAllowance);
  if (auto found = forms_.find(key); found != forms_.end()) return found->second;

  PageForm form;
  form.scene = scene(pageIndex);
  form.name = "Pg" + std::to_string(pageIndex + 1);
  form.clip = intersectRects(
      form.scene.clip, grownRect({0, 0, form.scene.width, form.scene.height}, bleedAllowance));
  ContentStream out;
  PdfResources res;
  // While links_ is set, links found during drawing have the form's own list to go to. It points
  // into a local that is moved from below, so it has to be cleared first.
  links_ = &form.links;
  DrawState state{&out, &res, {}, 1, false};
  drawNodes(form.scene.nodes, state);
  links_ = nullptr;
  // A form's content is clipped to its BBox, so no clip path is written into the stream as
  // writeSinglePage does.
  form.ref = w_.addStream(PdfDict{{"Type", name("XObject")},
                                  {"Subtype", name("Form")},
                                  {"BBox", rectArray(form.clip)},
                                  {"Resources", res.toDict()}},
                          out.toString());
  return forms_.emplace(key, std::move(form)).first->second;
}

// Font warnings come first, then image warnings, as a copy the caller may change.
std::vector<std::string> PdfRenderer::warnings() const {
  std::vector<std::string> all = fontEmbedder_.warnings();
  all.insert(all.end(), images_.warnings().begin(), images_.warnings().end());
  return all;
}

}  // namespace brisle::exporter
