// Which pages go on which sheet side: reader spreads for proofing, printer
// spreads for booklets.

#include <algorithm>

#include "brisle/export/imposition.h"
#include "brisle/model/spreads.h"

namespace brisle::exporter {
namespace {

const model::Value& setupOf(const model::Value& doc) {
  return doc["setup"];
}

// Plans follow the order in which the selection first reaches a spread. Choosing one page brings
// in its whole spread, and choosing both pages of a spread still gives one plan.
std::vector<SheetPlan> readerSpreads(const model::Value& doc,
                                     const std::vector<std::size_t>& selectedPages) {
  const std::size_t pageCount = doc["pages"].size();
  std::vector<std::vector<std::size_t>> planned;
  std::vector<SheetPlan> plans;
  for (const std::size_t pageIndex : selectedPages) {
    // Must come before spreadOf, so that only indexes of existing pages are looked up.
    if (pageIndex >= pageCount) continue;
    std::vector<std::size_t> spread = model::spreadOf(doc, pageIndex);
    if (std::find(planned.begin(), planned.end(), spread) != planned.end()) continue;
    SheetPlan plan;
    for (const std::size_t index : spread)
      plan.slots.emplace_back(index);
    plans.push_back(std::move(plan));
    // Moved only here, after the search and the slot loop have read it.
    planned.push_back(std::move(spread));
  }
  return plans;
}

// An explicit option wins over the document. Any binding text other than "side" means saddle
// stitching.
Imposition impositionFor(const model::Value& doc, const SheetPlanOptions& options) {
  if (options.imposition) return *options.imposition;
  return setupOf(doc)["binding"].asStringView() == "side" ? Imposition::Side : Imposition::Saddle;
}

// Side-stitched sheets are cut, not folded, so nothing at their middle
// needs to make room for paper wrapped around inner sheets.
double maximumCreep(const model::Value& doc, Imposition imposition,
                    const SheetPlanOptions& options) {
  // Tested first, so even an explicitly requested creep is ignored for side stitching.
  if (imposition == Imposition::Side) return 0;
  if (options.creep) return *options.creep;
  const model::Value& booklet = setupOf(doc)["booklet"];
  return booklet.isObject() ? booklet["creep"].asNumber(0) : 0;
}

// Works on the whole document, as the order of a booklet depends on its full page count. One entry
// of the order becomes one sheet side with a left and a right slot.
std::vector<SheetPlan> printerSpreads(const model::Value& doc, const SheetPlanOptions& options) {
  const Imposition imposition = impositionFor(doc, options);
  const BindingEdge edge = setupOf(doc)["bindingEdge"].asStringView() == "right"
                               ? BindingEdge::Right
                               : BindingEdge::Left;
  const std::size_t pageCount = doc["pages"].size();
  const std::vector<ImpositionEntry> order = imposition == Imposition::Side
                                                 ? sideStitchOrder(pageCount, edge)
                                                 : saddleStitchOrder(pageCount, edge);
  // A sheet has a front and a back entry, so an order of 4 entries means 2 sheets.
  const std::size_t sheetCount = order.size() / 2;
  const double creep = maximumCreep(doc, imposition, options);

  std::vector<SheetPlan> plans;
  plans.reserve(order.size());
  for (const ImpositionEntry& entry : order) {
    SheetPlan plan;
    plan.slots = {entry.left, entry.right};
    plan.creep = creepForSheet(static_cast<std::ptrdiff_t>(entry.sheet), sheetCount, creep);
    // Only backs are turned, and only on request; sheetGeometry then puts the half turn into the
    // sheet matrix.
    plan.rotate180 = options.flipBackSides && entry.side == SheetSide::Back;
    plan.middle = imposition == Imposition::Side ? SheetMiddle::Cut : SheetMiddle::Fold;
    plans.push_back(std::move(plan));
  }
  return plans;
}

}  // namespace

// The page selection matters only to reader spreads, and the options only to printer spreads.
std::vector<SheetPlan> planSheets(const model::Value& doc, SheetLayout layout,
                                  const std::vector<std::size_t>& selectedPages,
                                  const SheetPlanOptions& options) {
  if (layout == SheetLayout::ReaderSpreads) return readerSpreads(doc, selectedPages);
  return printerSpreads(doc, options);
}

std::optional<model::Size> sheetSizeFor(const model::Value& doc, SheetLayout layout,
                                        const std::optional<model::Size>& requested) {
  // A requested size is passed on unchecked, for any layout. Otherwise only printer spreads with
  // booklet settings have a size; no value lets sheetGeometry derive the paper from the content.
  if (requested) return requested;
  const model::Value& booklet = setupOf(doc)["booklet"];
  if (layout != SheetLayout::PrinterSpreads || !booklet.isObject()) return std::nullopt;
  // A missing measure becomes 0, which sheetGeometry takes as no paper size given.
  return model::Size{booklet["sheetWidth"].asNumber(0), booklet["sheetHeight"].asNumber(0)};
}

}  // namespace brisle::exporter
