/*
 * Turns parsed drawing shapes and their content records into positioned `PubShape` values measured
 * in points. The constructor indexes the drawing shapes by sequence number, and `buildShape` looks
 * one up and hands it to `build`, which recurses through groups. Sequences already built are
 * remembered across calls, so a shape comes out once even if it is requested both alone and within
 * a group. Text shapes also leave a frame entry behind, from which `finishChains` orders the
 * linked boxes of each story; it therefore runs after the last `buildShape`, and
 * `applyChainIndexes` then copies its result into the shapes.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <utility>

#include "brisle/import/pub_drawing/escher_shapes.h"
#include "pub_drawing/shape_properties.h"

namespace brisle::import {
namespace {

using escher::fixed16;
using escher::ShapeProperties;

constexpr std::uint16_t SHAPE_TYPE_PICTURE_FRAME = 75;
// Longest WordArt text and font name kept, in UTF-16 code units.
constexpr std::size_t MAX_WORD_ART_TEXT = 4096;
constexpr std::size_t MAX_FONT_NAME = 128;

bool isWordArtType(std::uint16_t type) {
  return (type >= 24 && type <= 31) || (type >= 136 && type <= 175);
}

// The geometry text of a WordArt shape; nothing without text.
std::optional<PubWordArt> readWordArt(const ShapeProperties& props) {
  // Missing or empty text gives no WordArt at all, which makes `build` treat the shape as a plain
  // one with its own geometry.
  const EscherProperty* text = props.find(192);
  if (text == nullptr) return std::nullopt;
  PubWordArt art;
  art.text = escher::utf16Property(*text, MAX_WORD_ART_TEXT);
  if (art.text.empty()) return std::nullopt;
  if (const EscherProperty* font = props.find(197))
    art.fontFamily = escher::utf16Property(*font, MAX_FONT_NAME);
  // A zero, negative or non-finite size is ignored and `sizePt` keeps its default.
  if (const auto size = props.value(195)) {
    const double pt = fixed16(*size);
    if (std::isfinite(pt) && pt > 0) art.sizePt = pt;
  }
  static constexpr const char* ALIGNS[] = {"stretch", "center",        "left",
                                           "right",   "letterJustify", "wordJustify"};
  // An absent alignment counts as 1, "center", and a number beyond the table gives the same, so
  // the array is never read out of range.
  const std::uint32_t align = props.value(194).value_or(1);
  art.align = align < 6 ? ALIGNS[align] : "center";
  art.underline = props.flag(255, 3).value_or(false);
  art.italic = props.flag(255, 4).value_or(false);
  art.bold = props.flag(255, 5).value_or(false);
  art.stretch = props.flag(255, 10).value_or(false);
  art.vertical = props.flag(255, 13).value_or(false);
  return art;
}

// Takes 64 bits so that callers can pass the difference of two 32-bit coordinates without
// overflow.
double emu(std::int64_t value) {
  return static_cast<double>(value) / EMU_PER_POINT;
}

double normaliseDegrees(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double r = std::fmod(degrees, 360.0);
  // -90 becomes 270. A tiny negative remainder can round up to exactly 360 when 360 is added,
  // which the return line folds to 0 to keep the result below 360.
  if (r < 0) r += 360;
  return r >= 360 ? 0 : r;
}

void buildTable(const PubTable& table, PubShape& shape, ImportReportBuilder& report,
                std::optional<std::size_t> page) {
  shape.type = "table";
  for (std::uint32_t h : table.rowHeightsEmu)
    shape.rowHeightsPt.push_back(emu(h));
  for (std::uint32_t w : table.columnWidthsEmu)
    shape.colWidthsPt.push_back(emu(w));
  // The stored counts are capped before they size the grid, which bounds the allocation; the
  // ranges below are checked against the capped counts.
  const std::size_t rows = std::min<std::size_t>(table.rows, PUB_TABLE_MAX_SIZE);
  const std::size_t columns = std::min<std::size_t>(table.columns, PUB_TABLE_MAX_SIZE);
  shape.cells.assign(rows, std::vector<PubTableCell>(columns));
  // Bounds the work spent on overlapping ranges: a grid of 3 by 4 cells allows 24 covered cells in
  // total, enough for a list that names each cell once.
  const std::uint64_t limit = 2 * static_cast<std::uint64_t>(rows) * columns;
  std::uint64_t covered = 0;
  for (const PubCellRange& range : table.mergedRanges) {
    if (rows == 0 || columns == 0) break;
    if (range.firstRow >= rows || range.firstColumn >= columns) continue;
    const std::size_t lastRow = std::min<std::size_t>(range.lastRow, rows - 1);
    const std::size_t lastColumn = std::min<std::size_t>(range.lastColumn, columns - 1);
    // Keeps the unsigned subtractions below from wrapping when a range ends before it starts.
    if (lastRow < range.firstRow || lastColumn < range.firstColumn) continue;
    const std::uint64_t area = static_cast<std::uint64_t>(lastRow - range.firstRow + 1) *
                               (lastColumn - range.firstColumn + 1);
    if (covered + area > limit) {
      report.add(ReportSeverity::Approx, "table.spans.damaged",
                 "Some merged table cells overlap and were ignored.", page);
      break;
    }
    covered += area;
    // The whole range is marked first and its top left cell is then cleared to carry the spans:
    // rows 0 to 1 and columns 0 to 2 leave five merged cells and one with `rowSpan` 2 and
    // `colSpan` 3.
    for (std::size_t r = range.firstRow; r <= lastRow; ++r) {
      for (std::size_t c = range.firstColumn; c <= lastColumn; ++c)
        shape.cells[r][c].merged = true;
    }
    PubTableCell& first = shape.cells[range.firstRow][range.firstColumn];
    first.merged = false;
    first.rowSpan = static_cast<std::uint32_t>(lastRow - range.firstRow + 1);
    first.colSpan = static_cast<std::uint32_t>(lastColumn - range.firstColumn + 1);
  }
  // The cell list gives every cell once, in the order of the story's text
  // (a merged title row may come last); anything else keeps row order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  // Counts the cells still visible after merging, which is the length a complete text order must
  // have.
  std::size_t open = 0;
  for (const auto& row : shape.cells) {
    for (const PubTableCell& cell : row)
      open += cell.merged ? 0 : 1;
  }
  // Stops at the first entry that is outside the grid, hidden by a merge or repeated. What has
  // been collected is thus distinct visible cells, and reaching the count in `open` proves that
  // none is missing.
  for (const PubCellRange& range : table.mergedRanges) {
    if (range.firstRow >= rows || range.firstColumn >= columns) break;
    if (shape.cells[range.firstRow][range.firstColumn].merged) break;
    if (!seen.insert({range.firstRow, range.firstColumn}).second) break;
    order.emplace_back(range.firstRow, range.firstColumn);
  }
  if (order.size() == open) shape.cellTextOrder = std::move(order);
  report.add(ReportSeverity::Approx, "table.basic",
             "Tables were imported with their grid and text only (cell formatting is not read "
             "yet).",
             page);
}

// Compares exactly, widths and opacity included, so nearly equal borders count as different.
bool sameLine(const PubLine& a, const PubLine& b) {
  return a.color == b.color && a.width == b.width && a.dash == b.dash && a.join == b.join &&
         a.cap == b.cap && a.compound == b.compound && a.opacity == b.opacity;
}

}  // namespace

ShapeBuilder::ShapeBuilder(const DrawingLayer& layer, const PubContents& contents,
                           ImportReportBuilder& report, ImportBudget& budget)
    : contents_(contents), report_(report), budget_(budget) {
  // The index keeps pointers into `layer`, so the layer must outlive this builder and its shapes
  // must not move.
  for (const Drawing& drawing : layer.drawings) {
    for (const DrawingShape& shape : drawing.shapes)
      index(shape);
  }
  // Gathers the sequences that some record wraps around; `build` uses them to tell whether a text
  // shape has anything flowing around it.
  for (const auto& [sequence, record] : contents.shapes) {
    for (std::uint32_t around : record.wrapsAround)
      wrappedAround_.insert(around);
  }
}

void ShapeBuilder::index(const DrawingShape& shape) {
  // `emplace` keeps the first shape when a sequence number occurs twice. Children are indexed too,
  // so a group member can be requested by itself.
  if (shape.sequence) bySequence_.emplace(*shape.sequence, &shape);
  for (const DrawingShape& child : shape.children)
    index(child);
}

std::optional<std::vector<PubShape>> ShapeBuilder::buildShape(std::uint32_t sequence,
                                                              const ShapePlacement& placement) {
  const auto found = bySequence_.find(sequence);
  if (found == bySequence_.end()) {
    report_.add(ReportSeverity::Dropped, "shape.noDrawing",
                "An object without drawing data was skipped.", placement.pageIndex);
    return std::nullopt;
  }
  // Already delivered, perhaps as a member of a group, so this is no loss and nothing is reported.
  if (built_.count(sequence) != 0) return std::nullopt;
  std::vector<PubShape> out;
  // No group box is passed, so a shape requested directly is placed by its page anchor even if it
  // is a group's child. The list can hold two entries, as border art follows its shape.
  if (!build(*found->second, nullptr, std::nullopt, placement, out)) return std::nullopt;
  return out;
}

bool ShapeBuilder::build(const DrawingShape& shape, const Box* groupBox,
                         const std::optional<std::array<std::int32_t, 4>>& groupRect,
                         const ShapePlacement& placement, std::vector<PubShape>& out) {
  // The sequence is marked before anything can fail, so a shape refused by the budget is not tried
  // again. Shapes without a sequence cannot be tracked and skip this check.
  if (shape.sequence) {
    if (built_.count(*shape.sequence) != 0) return false;
    built_.insert(*shape.sequence);
  }
  if (!budget_.takeAll(BudgetCounter::Shapes, 1)) return false;

  const PubShapeRecord* record = nullptr;
  if (shape.sequence) {
    const auto found = contents_.shapes.find(*shape.sequence);
    if (found != contents_.shapes.end()) record = &found->second;
  }
  const ShapeProperties props(shape, contents_.palette);
  const auto page = placement.pageIndex;

  PubShape result;
  result.shapeType = shape.shapeType;
  result.sequence = shape.sequence;
  // The "spid" prefix keeps ids made from shape numbers apart from those made from sequence
  // numbers. `finishChains` keys its result by this id.
  result.id =
      shape.sequence ? std::to_string(*shape.sequence) : "spid" + std::to_string(shape.shapeId);
  result.flipH = (shape.flags & SHAPE_FLIP_H) != 0;
  result.flipV = (shape.flags & SHAPE_FLIP_V) != 0;

  // Position.
  Box box;
  // Scales the child from the group's own coordinates into the group's box. With a box at x 100
  // and 200 wide, and a group rectangle from 0 to 4000, a child from 1000 to 2000 lands at x 150
  // and is 50 wide.
  if (groupBox != nullptr && shape.childAnchor) {
    const auto& a = *shape.childAnchor;
    // Without a group rectangle, child coordinates are read as EMU from the group's top left
    // corner.
    const std::array<std::int32_t, 4> rect = groupRect.value_or(std::array<std::int32_t, 4>{
        0, 0, static_cast<std::int32_t>(groupBox->width * EMU_PER_POINT),
        static_cast<std::int32_t>(groupBox->height * EMU_PER_POINT)});
    const double rw = static_cast<double>(rect[2]) - rect[0];
    const double rh = static_cast<double>(rect[3]) - rect[1];
    // A group rectangle without extent gives scale 0, which collapses the child onto the group's
    // edge instead of dividing by zero.
    const double sx = rw != 0 ? groupBox->width / rw : 0;
    const double sy = rh != 0 ? groupBox->height / rh : 0;
    box.x = groupBox->x + (static_cast<double>(a[0]) - rect[0]) * sx;
    box.y = groupBox->y + (static_cast<double>(a[1]) - rect[1]) * sy;
    box.width = (static_cast<double>(a[2]) - a[0]) * sx;
    box.height = (static_cast<double>(a[3]) - a[1]) * sy;
  } else if (shape.clientAnchor) {
    const auto& a = *shape.clientAnchor;
    const double pageWidth = emu(contents_.pageWidthEmu.value_or(0));
    const double pageHeight = emu(contents_.pageHeightEmu.value_or(0));
    // Page anchors count from the page centre: on a page 612 points wide, a left edge of -914400
    // EMU gives 306 - 72 = 234 before the placement offset. An unknown page size counts as 0.
    box.x = pageWidth / 2 + emu(a[0]) + placement.offsetXPt;
    box.y = pageHeight / 2 + emu(a[1]) + placement.offsetYPt;
    box.width = emu(static_cast<std::int64_t>(a[2]) - a[0]);
    box.height = emu(static_cast<std::int64_t>(a[3]) - a[1]);
  } else if (record != nullptr && (record->widthEmu || record->heightEmu)) {
    // Only a size is known here, so x and y are left untouched. Inline objects take no page
    // position and are not reported.
    box.width = emu(record->widthEmu.value_or(0));
    box.height = emu(record->heightEmu.value_or(0));
    const bool inlineObject = placement.inlineObject || record->inlineObjectId.has_value();
    if (!inlineObject)
      report_.add(ReportSeverity::Approx, "shape.anchor.missing",
                  "An object had no position and was placed at the page origin.", page);
  }

  // Rotation; a box turned by about a quarter is stored with its sides
  // swapped about the centre.
  result.rotation = normaliseDegrees(fixed16(props.value(4).value_or(0)));
  const double r = result.rotation;
  // A box of 100 by 40 at the origin turned by 90 has its centre at 50, 20, and becomes 40 by 100
  // at x 30, y -30. The ranges are half open, so 45 swaps and 135 does not.
  if ((r >= 45 && r < 135) || (r >= 225 && r < 315)) {
    const double cx = box.x + box.width / 2;
    const double cy = box.y + box.height / 2;
    std::swap(box.width, box.height);
    box.x = cx - box.width / 2;
    box.y = cy - box.height / 2;
  }
  // An anchor with its edges reversed gives a negative size; moving the corner keeps the same area
  // covered. This precedes the use of the box for children, geometry and frames.
  if (box.width < 0) {
    box.x += box.width;
    box.width = -box.width;
  }
  if (box.height < 0) {
    box.y += box.height;
    box.height = -box.height;
  }
  result.x = box.x;
  result.y = box.y;
  result.width = box.width;
  result.height = box.height;

  // Common fields.
  if (const EscherProperty* name = props.find(896)) result.name = escher::utf16Property(*name);
  if (const EscherProperty* alt = props.find(897)) result.altText = escher::utf16Property(*alt);
  result.hidden = props.flag(959, 1).value_or(false);
  result.locked = props.flag(127, 6).value_or(false) || props.flag(127, 5).value_or(false);
  // The shadow's colour, opacity and offsets are read only when its flag is on; any that are
  // absent keep the defaults of `PubShape`.
  if (props.flag(575, 1).value_or(false)) {
    result.effects.emplace_back("shadow");
    if (const auto color = props.value(513))
      result.shadowColor = props.color(*color).value_or(result.shadowColor);
    if (const auto opacity = props.value(516))
      result.shadowOpacity = std::clamp(fixed16(*opacity), 0.0, 1.0);
    // Property values are unsigned, so the cast must come before the division for a shadow to the
    // left or above to stay negative.
    if (const auto dx = props.value(517))
      result.shadowDx = static_cast<std::int32_t>(*dx) / EMU_PER_POINT;
    if (const auto dy = props.value(518))
      result.shadowDy = static_cast<std::int32_t>(*dy) / EMU_PER_POINT;
  }
  if (props.flag(703, 3).value_or(false)) result.effects.emplace_back("3d");

  // The record's story wins over property 128, which serves when there is no record or it names no
  // story.
  const std::optional<std::uint32_t> textId =
      record != nullptr && record->storyId ? record->storyId : props.value(128);
  const bool isText = record == nullptr || !record->table ? textId.has_value() : false;
  // A table is not text here even if it has a story. A text shape without a sequence cannot be
  // looked up and counts as not wrapped around.
  const bool notWrappedAround =
      isText && (!shape.sequence || wrappedAround_.count(*shape.sequence) == 0);
  result.wrap = props.wrap(notWrappedAround);

  if (shape.isGroup || !shape.children.empty()) {
    result.type = "group";
    // Children are placed in the group's final box, after its sides were swapped and made
    // positive. One that fails or was built earlier is left out while the group itself is kept.
    for (const DrawingShape& child : shape.children) {
      std::vector<PubShape> built;
      if (build(child, &box, shape.groupRect, placement, built)) {
        for (PubShape& s : built)
          result.children.push_back(std::move(s));
      }
    }
    // Groups return here, before fill, line and border art are read.
    out.push_back(std::move(result));
    return true;
  }

  // The order of these branches decides between competing data: a table comes before text, and a
  // shape with both text and a picture becomes text.
  if (record != nullptr && record->table) {
    buildTable(*record->table, result, report_, page);
    result.storyId = record->storyId;
  } else if (textId) {
    result.type = "text";
    result.storyId = textId;
    result.columns.count = std::clamp<std::uint32_t>(props.value(140).value_or(1), 1, 63);
    result.columns.gutterPt = emu(static_cast<std::int32_t>(props.value(141).value_or(0)));
    // The property numbers do not follow the order of the list, 129 being last. The defaults are
    // 3.6 and 7.2 points, and values are read as signed, so an inset can be negative.
    result.insetsPt = {emu(static_cast<std::int32_t>(props.value(130).value_or(45720))),
                       emu(static_cast<std::int32_t>(props.value(131).value_or(91440))),
                       emu(static_cast<std::int32_t>(props.value(132).value_or(45720))),
                       emu(static_cast<std::int32_t>(props.value(129).value_or(91440)))};
    // The record's alignment, when present, overrides the shape property, and the two use
    // different numbering. Unknown values mean "top" in both.
    if (record != nullptr && record->verticalAlign) {
      result.verticalAlign = *record->verticalAlign == 1   ? "middle"
                             : *record->verticalAlign == 2 ? "bottom"
                                                           : "top";
    } else {
      const std::uint32_t anchor = props.value(135).value_or(0);
      result.verticalAlign = (anchor == 1 || anchor == 4)   ? "middle"
                             : (anchor == 2 || anchor == 5) ? "bottom"
                                                            : "top";
    }
    result.autoFit = props.flag(191, 1).value_or(false) ? "grow" : "none";
    const std::uint32_t flow = props.value(136).value_or(0);
    result.textRotation = (flow == 1 || flow == 5) ? 90 : flow == 2 ? 270 : 0;
    result.fill = props.fill(report_);
    result.line = props.line();
    result.borders = props.borders();
    result.geometry = buildGeometry(shape, box.width, box.height, report_);
    // Copies the id and position, since `result` is moved away below. A missing page counts as
    // page 0 when `finishChains` has to sort by position.
    frames_.push_back({result.id, *textId, page.value_or(0), box.x, box.y, shape.sequence});
  } else if (props.value(260) || shape.shapeType == SHAPE_TYPE_PICTURE_FRAME) {
    result.type = "picture";
    if (const auto picture = props.value(260)) result.imageId = *picture;
    result.crop = {fixed16(props.value(256).value_or(0)), fixed16(props.value(259).value_or(0)),
                   fixed16(props.value(257).value_or(0)), fixed16(props.value(258).value_or(0))};
    if (const auto recolor = props.value(282)) result.recolor = props.color(*recolor);
    // 16384 becomes 0.5. An absent or zero value leaves brightness unset.
    if (const auto brightness = props.value(265); brightness && *brightness != 0)
      result.brightness = std::clamp(static_cast<std::int32_t>(*brightness) / 32768.0, -1.0, 1.0);
    if (const auto contrast = props.value(264); contrast && *contrast != 65536) {
      const double v = *contrast;
      // Maps an open-ended factor into -1 to 1, with 65536 neutral: 32768 gives -0.5 and 131072
      // gives 0.5. The second form runs only above 65536, so it never divides by zero.
      result.contrast = v <= 65536 ? v / 65536 - 1 : 1 - 65536 / v;
    }
    result.grayscale = props.flag(319, 2).value_or(false);
    result.geometry = buildGeometry(shape, box.width, box.height, report_);
    result.fill = props.fill(report_);
    result.line = props.line();
    result.borders = props.borders();
  } else if (auto wordArt = isWordArtType(shape.shapeType) ? readWordArt(props) : std::nullopt) {
    // Its outline is the text's path, which the mapper replaces by a text
    // frame; the fill gives the text its colour.
    result.type = "shape";
    // Reached only when there is text; no geometry is built for it.
    result.wordArt = std::move(wordArt);
    result.fill = props.fill(report_);
    result.line = props.line();
  } else {
    result.type = "shape";
    result.geometry = buildGeometry(shape, box.width, box.height, report_);
    result.fill = props.fill(report_);
    result.line = props.line();
    const auto borders = props.borders();
    const bool anyBorder =
        std::any_of(borders.begin(), borders.end(), [](const auto& b) { return b.has_value(); });
    // An explicit line takes precedence, so side borders are consulted only when there is none.
    if (anyBorder && !result.line) {
      // Equal means all four present and alike; the first may be missing.
      bool equal = true;
      for (const auto& b : borders) {
        if (!b || !borders[0] || !sameLine(*b, *borders[0])) equal = false;
      }
      if (equal) {
        result.line = borders[0];
      } else {
        report_.add(ReportSeverity::Approx, "shape.borders.perSide",
                    "Different borders per side on a shape were simplified.", page);
        // Keeps the first border present in list order and drops the others.
        for (const auto& b : borders) {
          if (b && !result.line) result.line = b;
        }
      }
    }
  }

  // Line and id are copied now because the next step moves `result` away.
  const std::optional<PubLine> line = result.line;
  std::string id = result.id;
  out.push_back(std::move(result));
  if (record != nullptr && record->borderArtId) {
    PubShape art;
    art.type = "borderArt";
    art.id = id + "-borderart";
    art.sequence = shape.sequence;
    // `out.back()` is still the shape itself, so its name and rotation must be read before the art
    // is appended.
    art.name = out.back().name;
    art.x = box.x;
    art.y = box.y;
    art.width = box.width;
    art.height = box.height;
    art.rotation = out.back().rotation;
    // The shape already carries the wrapping; the art sits on the same box and must not push text
    // away a second time.
    art.wrap.mode = "none";
    art.widthPt = line ? line->width : 0;
    out.push_back(std::move(art));
    report_.add(ReportSeverity::Approx, "shape.borderArt",
                "BorderArt frames were imported as plain borders.", page);
  }
  return true;
}

std::map<std::string, std::uint32_t> ShapeBuilder::finishChains() {
  // Frames keep the order they were built in, and the pointers stay valid because `frames_` is not
  // changed here. Three sources are tried in turn for each story: the chain list, the records'
  // positions, then the place on the page.
  std::map<std::uint32_t, std::vector<const Frame*>> byStory;
  for (const Frame& frame : frames_)
    byStory[frame.storyId].push_back(&frame);
  std::map<std::string, std::uint32_t> indexes;
  for (auto& [story, frames] : byStory) {
    if (frames.size() == 1) {
      indexes[frames[0]->id] = 0;
      continue;
    }
    std::vector<const Frame*> ordered;
    const auto chain = contents_.chains.find(story);
    if (chain != contents_.chains.end()) {
      // Each frame once, in the order the chain first lists it; linear in
      // the chain's length however many frames the story has.
      std::map<std::uint32_t, const Frame*> bySequence;
      for (const Frame* frame : frames) {
        if (frame->sequence) bySequence.emplace(*frame->sequence, frame);
      }
      std::vector<const Frame*> byList;
      for (std::uint32_t sequence : chain->second) {
        const auto found = bySequence.find(sequence);
        if (found == bySequence.end() || found->second == nullptr) continue;
        byList.push_back(found->second);
        // Clearing the pointer marks the frame as used: a chain of 5, 7, 5, 9 yields 5, 7, 9.
        found->second = nullptr;
      }
      // All or nothing: if a frame has no sequence or the chain omits it, the partial order is
      // discarded and the next source is tried.
      if (byList.size() == frames.size()) ordered = byList;
    }
    if (ordered.empty()) {
      std::set<std::uint32_t> positions;
      std::vector<std::pair<std::uint32_t, const Frame*>> withPosition;
      for (const Frame* frame : frames) {
        if (!frame->sequence) break;
        const auto found = contents_.shapes.find(*frame->sequence);
        if (found == contents_.shapes.end() || found->second.storyId != story) break;
        positions.insert(found->second.chainPosition);
        withPosition.emplace_back(found->second.chainPosition, frame);
      }
      // The first test shows that no frame lacked a matching record, the second that no position
      // repeats. Gaps are harmless: positions 0, 2 and 5 become indexes 0, 1 and 2.
      if (withPosition.size() == frames.size() && positions.size() == frames.size()) {
        std::sort(withPosition.begin(), withPosition.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : withPosition)
          ordered.push_back(entry.second);
      }
    }
    if (ordered.empty()) {
      ordered = frames;
      // Orders by page, then downwards, then left to right; frames at the same spot keep the order
      // they were built in.
      std::stable_sort(ordered.begin(), ordered.end(), [](const Frame* a, const Frame* b) {
        return std::tie(a->page, a->y, a->x) < std::tie(b->page, b->y, b->x);
      });
      report_.add(ReportSeverity::Approx, "text.chainOrder.heuristic",
                  "The order of some linked text boxes was guessed from their page and "
                  "position.");
    }
    for (std::size_t i = 0; i < ordered.size(); ++i)
      indexes[ordered[i]->id] = static_cast<std::uint32_t>(i);
  }
  return indexes;
}

void applyChainIndexes(std::vector<PubShape>& shapes,
                       const std::map<std::string, std::uint32_t>& indexes) {
  // Matches by id, so ids must not change between `build` and this call. Text without an entry
  // keeps its index, and the recursion reaches boxes nested in groups.
  for (PubShape& shape : shapes) {
    if (shape.type == "text") {
      const auto found = indexes.find(shape.id);
      if (found != indexes.end()) shape.chainIndex = found->second;
    }
    applyChainIndexes(shape.children, indexes);
  }
}

}  // namespace brisle::import
