// Per-line indents and effective alignment.

#include "brisle/typeset/compose/indents.h"

#include <algorithm>

namespace brisle::typeset {
namespace {

// Space between a hanging list marker and the text, in ems of the base size.
constexpr double MARKER_GAP_EMS = 0.25;
constexpr double BULLET_INDENT = 14;
constexpr double NUMBER_INDENT = 18;

// Any type other than "number" takes the bullet fallback; the list's own indent comes first.
double listIndent(const model::Value& list) {
  double fallback = list["type"].asStringView() == "number" ? NUMBER_INDENT : BULLET_INDENT;
  return list["indent"].asNumber(fallback);
}

}  // namespace

// On the first line of a list the text starts at the list indent or after the marker and its gap,
// whichever is further. With indentStart 10, firstLineIndent 5, list indent 18 and base size 12,
// the marker sits at 15. A marker 8 wide ends with its gap at 26, so the text stays at 28; one 20
// wide pushes it to 38.
LineIndents lineIndents(const model::ParagraphProps& props, const IndentMetrics& metrics,
                        std::size_t line) {
  const bool hasList = props.list.isObject();
  LineIndents indents;
  indents.start = props.indentStart + (hasList ? listIndent(props.list) : 0);
  if (line == 0) {
    if (hasList && metrics.markerWidth) {
      indents.markerOffset = std::max(0.0, props.indentStart + props.firstLineIndent);
      indents.start = std::max(indents.start, indents.markerOffset + *metrics.markerWidth +
                                                  MARKER_GAP_EMS * metrics.baseSize);
    } else if (!hasList) {
      indents.start = props.indentStart + props.firstLineIndent;
    }
  }
  // Taken before the drop cap's width is added, so it keeps the edge that the line would have
  // without the cap.
  indents.dropStart = indents.start;
  if (metrics.dropCapLines > 0 && line < static_cast<std::size_t>(metrics.dropCapLines)) {
    indents.start += metrics.dropCapWidth;
  }
  indents.end = props.indentEnd;
  // The pen start is relative to indentStart, so it still includes list indent, first-line indent
  // and drop cap width.
  indents.pen0 = indents.start - props.indentStart;
  return indents;
}

const char* lineAlignName(LineAlign align) {
  switch (align) {
    case LineAlign::Left:
      return "left";
    case LineAlign::Right:
      return "right";
    case LineAlign::Center:
      return "center";
    case LineAlign::Justify:
      return "justify";
  }
  return "left";
}

// Justify sets its last line to the start side, while JustifyAll stretches that line too. Left and
// Right ignore the direction; Start and End follow it.
LineAlign effectiveAlign(model::TextAlign align, Direction direction, bool lastLine) {
  const bool rtl = direction == Direction::Rtl;
  const LineAlign startSide = rtl ? LineAlign::Right : LineAlign::Left;
  switch (align) {
    case model::TextAlign::Left:
      return LineAlign::Left;
    case model::TextAlign::Right:
      return LineAlign::Right;
    case model::TextAlign::Center:
      return LineAlign::Center;
    case model::TextAlign::End:
      return rtl ? LineAlign::Left : LineAlign::Right;
    case model::TextAlign::Justify:
      return lastLine ? startSide : LineAlign::Justify;
    case model::TextAlign::JustifyAll:
      return LineAlign::Justify;
    case model::TextAlign::Start:
      return startSide;
  }
  return startSide;
}

}  // namespace brisle::typeset
