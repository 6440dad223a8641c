#pragma once

// Imposition: putting the pages of a publication onto the sheets a printer
// prints, so that the stack of printed sheets, folded or cut, reads in page
// order.
//
// The work splits in two. The page order says which pages share a sheet
// side and where: a saddle-stitched booklet nests its sheets inside one
// another, so sheet 0 carries the first and last pages and the innermost
// sheet the middle pair; a side-stitched one stacks its sheets, cuts the
// stack in the middle and lays the right-hand half under the left, so the
// left halves carry the first half of the publication. Both orders pad the
// page count to a multiple of four with blank positions, and both are plain
// functions of the page count, because the export dialog's sheet preview
// draws the same order without exporting anything.
//
// The sheet geometry says where a page lands on its sheet side: the content
// (one or two page widths) is centred on the sheet, scaled down only when
// asked to, framed by room for the printer marks, and, on back sides for
// printers that flip on the long edge, turned half a turn. Creep moves the
// pages of inner sheets towards the fold, because the paper of the outer
// sheets pushes them out at the fore-edge once the booklet is folded.
//
// Everything here is geometry over plain numbers and the publication's
// setup; writing the sheets as PDF pages is left to the PDF exporter, which
// places each page once as a form and refers to it from every sheet side.
// Sheet coordinates run top-down from the sheet's top-left corner, like
// page coordinates; only the sheet matrix flips them for PDF.

#include <cstddef>
#include <optional>
#include <vector>

#include "brisle/model/geometry.h"
#include "brisle/model/value.h"

namespace brisle::exporter {

enum class SheetLayout : unsigned char { ReaderSpreads, PrinterSpreads };
enum class Imposition : unsigned char { Saddle, Side };
enum class BindingEdge : unsigned char { Left, Right };
enum class SheetSide : unsigned char { Front, Back };
// What happens at the centre line between the two slots of a sheet side.
enum class SheetMiddle : unsigned char { Fold, Cut };

// A page index, or nothing for a blank position.
using SlotPage = std::optional<std::size_t>;

struct ImpositionEntry {
  std::size_t sheet = 0;  // 0 is the outermost (saddle) or topmost (side) sheet
  SheetSide side = SheetSide::Front;
  SlotPage left;
  SlotPage right;
  friend bool operator==(const ImpositionEntry&, const ImpositionEntry&) = default;
};

// max(4, the page count rounded up to a multiple of four).
std::size_t roundUpToFour(std::size_t pageCount);

// Front and back of sheet 0, then of sheet 1, and so on. Positions beyond
// the page count are blank.
std::vector<ImpositionEntry> saddleStitchOrder(std::size_t pageCount,
                                               BindingEdge bindingEdge = BindingEdge::Left);
std::vector<ImpositionEntry> sideStitchOrder(std::size_t pageCount,
                                             BindingEdge bindingEdge = BindingEdge::Left);

// Points of shift towards the fold for one sheet: none for the outermost,
// the whole maximum for the innermost, linear between.
double creepForSheet(std::ptrdiff_t sheet, std::size_t sheetCount, double maximumCreep);

// One sheet side, written as one PDF page.
struct SheetPlan {
  std::vector<SlotPage> slots;  // one or two, left to right
  double creep = 0;
  bool rotate180 = false;
  SheetMiddle middle = SheetMiddle::Fold;
  friend bool operator==(const SheetPlan&, const SheetPlan&) = default;
};

struct SheetPlanOptions {
  std::optional<Imposition> imposition;  // absent: from the publication's binding
  std::optional<double> creep;           // absent: the booklet setup's creep
  bool flipBackSides = false;
};

// Reader spreads follow the selection, one plan per distinct spread;
// printer spreads always impose the whole publication.
std::vector<SheetPlan> planSheets(const model::Value& doc, SheetLayout layout,
                                  const std::vector<std::size_t>& selectedPages,
                                  const SheetPlanOptions& options = {});

// --- Sheet geometry --------------------------------------------------------

struct SheetMarks {
  bool crop = false;
  bool fold = false;
  bool registration = false;
  bool any() const { return crop || fold || registration; }
};

struct SheetGeometryOptions {
  double pageWidth = 0;
  double pageHeight = 0;
  double bleed = 0;  // setup.bleed as stored; negative counts as 0
  bool includeBleed = false;
  SheetMarks marks;
  // The paper; absent or not positive: the content with its margin.
  std::optional<model::Size> sheet;
  bool scaleToFit = false;
};

struct SheetGeometry {
  double sheetWidth = 0;
  double sheetHeight = 0;
  double scale = 1;
  double originX = 0;  // top-left corner of the content, top-down sheet space
  double originY = 0;
  double contentWidth = 0;  // unscaled: slots × page width
  double contentHeight = 0;
  double pageWidth = 0;
  double pageHeight = 0;
  double bleed = 0;           // max(0, setup.bleed)
  double bleedAllowance = 0;  // the bleed when it is included, else 0
  // Room around the content: with marks the bleed, the marks and a little
  // paper beyond them; without, the bleed allowance.
  double margin = 0;
  double markOffset = 0;      // gap between the scaled content box and a mark
  model::Matrix sheetMatrix;  // top-down sheet space to PDF space

  // The content box (scaled) in top-down sheet space.
  model::Rect contentBox() const;
  // PDF boxes: lower-left corner and size in PDF space (y up), rounded to
  // 4 decimals.
  model::Rect mediaBox() const;
  model::Rect trimBox() const;
  model::Rect bleedBox() const;
};

SheetGeometry sheetGeometry(const SheetPlan& plan, const SheetGeometryOptions& options);

// The paper of a sheet side: the requested sheet, else for printer spreads
// the booklet setup's sheet; absent when neither is valid.
std::optional<model::Size> sheetSizeFor(const model::Value& doc, SheetLayout layout,
                                        const std::optional<model::Size>& requested);

// Where one slot's page goes: `matrix` maps page space to PDF space (the
// sheet matrix times the slot's placement), `clip` is the visible part of the
// page in page space (cut at the fold when the side holds two slots), and
// `shift` the creep translation applied inside the clip.
struct SlotPlacement {
  model::Matrix matrix;
  model::Rect clip;
  double shift = 0;
  // matrix · translate(shift, 0): where links of the placed page land.
  model::Matrix contentMatrix() const;
};

// `pageClip` is the page form's visible rectangle in page space.
SlotPlacement slotPlacement(const model::Value& doc, const SheetPlan& plan,
                            const SheetGeometry& geometry, std::size_t slot, std::size_t pageIndex,
                            const model::Rect& pageClip);

}  // namespace brisle::exporter
