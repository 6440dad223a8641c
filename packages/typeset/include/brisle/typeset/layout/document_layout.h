#pragma once

// The layout result: what the engine made of a whole publication, and the
// one record the painters, the exporters, the canvas and the text geometry
// queries read.
//
// Frame layouts are filed under frame keys rather than item ids because one
// master frame is laid out once on its master and once more for every page
// that shows the master: the page's copy is filed under the page id, "/"
// and the frame id, so that fields show that page's values. Table cells
// are text containers too; their layouts live inside the table layouts
// and are reached with keys of the form table id, "#", row, ".", column.
//
// Every coordinate is in the space of the text container (frame or cell):
// points from the top-left corner of its unrotated box, y downwards.
// Positions are paragraph indexes and UTF-16 offsets.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/text.h"
#include "brisle/typeset/lines/line_layout.h"

namespace brisle::typeset {

// One text column of a frame, in frame space.
struct LayoutColumn {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const LayoutColumn&, const LayoutColumn&) = default;
};

struct FrameLayout {
  std::string frameId;  // the item id; the cell key for table cells
  std::string storyId;
  std::optional<std::string> pageId;  // when laid out for a page
  std::vector<LayoutColumn> columns;
  std::vector<LineLayout> lines;  // column by column, top to bottom
  // The first and last position shown; a frame without lines has both at
  // the previous frame's end ({0, 0} for the first of a chain).
  model::TextPosition start;
  model::TextPosition end;
  // The story did not fit (set on a chain's last frame), or the frame's
  // first line is taller than the frame and hangs out below it.
  bool overflow = false;
  // The greatest distance from a column's top to the bottom of its last
  // line, after vertical alignment.
  double contentHeight = 0;
  double fontScale = 1;  // what shrink-to-fit applied to font sizes
};

struct StoryLayout {
  std::string storyId;
  std::vector<std::string> frameIds;  // frame keys of the chain, in order
  bool overflow = false;
};

struct CellLayout {
  std::size_t row = 0;
  std::size_t col = 0;
  // The cell's area in the table's space, over all spanned rows and columns.
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  FrameLayout text;  // lines in the cell's space
};

struct TableLayout {
  std::string tableId;
  std::vector<double> rowHeights;
  std::vector<double> colWidths;
  std::vector<CellLayout> cells;  // row by row, left to right; no merged cells
};

template <typename T>
using LayoutMap = std::map<std::string, T, std::less<>>;

struct DocumentLayout {
  LayoutMap<FrameLayout> frames;   // by frame key
  LayoutMap<StoryLayout> stories;  // by story id
  LayoutMap<TableLayout> tables;   // by table item id
};

// The frame id alone, or the page id, "/" and the frame id for a master
// frame laid out for a page.
std::string frameLayoutKey(std::string_view frameId,
                           std::optional<std::string_view> pageId = std::nullopt);

// The table id, "#", the row index, "." and the column index.
std::string cellFrameKey(std::string_view tableId, std::size_t row, std::size_t col);

struct CellKey {
  std::string tableId;
  std::size_t row = 0;
  std::size_t col = 0;
};
// The parts of a key of the cell form, or none.
std::optional<CellKey> parseCellFrameKey(std::string_view key);

// The frame layout filed under `key`; a cell key missing from `frames` is
// answered from the cell's text in `tables`. Nullptr when there is none.
const FrameLayout* getFrameLayout(const DocumentLayout& layout, std::string_view key);

}  // namespace brisle::typeset
