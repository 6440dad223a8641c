#pragma once

// Text geometry for editing: where the caret of a position is drawn, which
// position a click hits, which rectangles a selection covers, and where
// the caret goes on Up, Down, Home and End.
//
// Every query reads only a finished layout and the publication; nothing is
// cached or remembered between calls, so the editor may ask as often as it
// repaints. A story's lines are taken in reading order: the frame keys of
// its story layout (table cells included), each frame's lines column by
// column. Coordinates are those of the text container (frame or cell
// space); offsets are UTF-16 code units of the paragraph text.
//
// A position on the boundary between two lines belongs to the later line,
// so the caret of a soft line end shows at the start of the next line.
// Clicks and vertical moves that land at the very end of a line are pulled
// back before its forced break, or before its trailing spaces at a soft
// line end, so that they never show on the following line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/text.h"
#include "brisle/model/value.h"
#include "brisle/typeset/compose/indents.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {

struct CaretInfo {
  std::string frameId;  // the frame key of the line that shows the position
  double x = 0;
  double top = 0;     // baseline - ascent
  double height = 0;  // ascent + descent
  Direction direction = Direction::Ltr;

  friend bool operator==(const CaretInfo&, const CaretInfo&) = default;
};

struct SelectionRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const SelectionRect&, const SelectionRect&) = default;
};

// The rectangles a selection covers in one text container.
struct FrameSelection {
  std::string frameId;  // frame key
  std::vector<SelectionRect> rects;

  friend bool operator==(const FrameSelection&, const FrameSelection&) = default;
};

// One entry per frame key, in the order the story shows them.
using SelectionRects = std::vector<FrameSelection>;

enum class LineSide : unsigned char { Start, End };

// None when the story is missing or no line shows the position.
std::optional<CaretInfo> caretInfo(const DocumentLayout& layout, const model::Value& doc,
                                   std::string_view storyId, model::TextPosition position);

// The position nearest to the point (x, y) of the frame layout's space.
model::TextPosition hitTest(const FrameLayout& frameLayout, double x, double y,
                            const model::Value& doc);

// `from` and `to` may come in either order.
SelectionRects selectionRects(const DocumentLayout& layout, const model::Value& doc,
                              std::string_view storyId, model::TextPosition from,
                              model::TextPosition to);

// `direction` is +1 (down) or -1 (up). `preferredX` is the goal x the
// editor keeps across consecutive vertical moves; without it the caret x
// of the position is the goal.
model::TextPosition moveVertical(const DocumentLayout& layout, const model::Value& doc,
                                 std::string_view storyId, model::TextPosition position,
                                 int direction, std::optional<double> preferredX = std::nullopt);

// The start or end of the line showing the position; the position itself
// when no line shows it.
model::TextPosition lineBoundary(const DocumentLayout& layout, const model::Value& doc,
                                 std::string_view storyId, model::TextPosition position,
                                 LineSide which);

}  // namespace brisle::typeset
