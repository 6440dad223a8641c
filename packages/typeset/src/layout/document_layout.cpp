/*
 * Builds the keys of frame layouts and finds a layout by its key: first among the frames, then,
 * when the key reads as a cell's, among the cells of that table.
 */
#include "brisle/typeset/layout/document_layout.h"

#include <charconv>

namespace brisle::typeset {

std::string frameLayoutKey(std::string_view frameId, std::optional<std::string_view> pageId) {
  if (!pageId) return std::string(frameId);
  std::string key(*pageId);
  key += '/';
  key += frameId;
  return key;
}

std::string cellFrameKey(std::string_view tableId, std::size_t row, std::size_t col) {
  std::string key(tableId);
  key += '#';
  key += std::to_string(row);
  key += '.';
  key += std::to_string(col);
  return key;
}

namespace {

// The whole text must be a number: from_chars into an unsigned type takes no sign or leading space
// and reports a value out of range, so "2x" and "-1" are refused.
bool parseIndex(std::string_view text, std::size_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && ptr == end;
}

}  // namespace

std::optional<CellKey> parseCellFrameKey(std::string_view key) {
  // Searching from the end lets a table id contain '#' itself: "t#1#2.3" gives table "t#1", row 2,
  // column 3.
  const std::size_t hash = key.rfind('#');
  if (hash == std::string_view::npos || hash == 0) return std::nullopt;
  const std::string_view indexes = key.substr(hash + 1);
  const std::size_t dot = indexes.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  CellKey cell;
  if (!parseIndex(indexes.substr(0, dot), cell.row) ||
      !parseIndex(indexes.substr(dot + 1), cell.col))
    return std::nullopt;
  cell.tableId = std::string(key.substr(0, hash));
  return cell;
}

// The pointer leads into `layout` and is good only while that stays unchanged; null means that
// neither a frame nor a cell has the key.
const FrameLayout* getFrameLayout(const DocumentLayout& layout, std::string_view key) {
  auto frame = layout.frames.find(key);
  if (frame != layout.frames.end()) return &frame->second;
  const std::optional<CellKey> cell = parseCellFrameKey(key);
  if (!cell) return nullptr;
  auto table = layout.tables.find(cell->tableId);
  if (table == layout.tables.end()) return nullptr;
  for (const CellLayout& laidOut : table->second.cells) {
    if (laidOut.row == cell->row && laidOut.col == cell->col) return &laidOut.text;
  }
  return nullptr;
}

}  // namespace brisle::typeset
