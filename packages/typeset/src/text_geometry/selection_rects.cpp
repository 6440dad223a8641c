#include <algorithm>
#include <cstddef>
#include <vector>

#include "brisle/typeset/geometry/text_geometry.h"
#include "brisle/typeset/segmentation/characters.h"
#include "text_geometry/story_lines.h"

namespace brisle::typeset {

namespace {

// Spans closer than this are drawn as one rectangle, so that rounding
// between neighbouring grapheme boxes leaves no hairline gaps.
constexpr double MERGE_GAP = 0.01;

// The paragraph mark shown when a selection runs past a paragraph's end
// is at least this wide, or a quarter of the line height.
constexpr double MIN_MARK_WIDTH = 3;
constexpr double MARK_WIDTH_PER_LINE_HEIGHT = 0.25;

struct Span {
  double left = 0;
  double right = 0;
};

bool before(model::TextPosition a, model::TextPosition b) {
  return model::comparePositions(a, b) < 0;
}

std::size_t paragraphLength(const model::Value* story, std::size_t para) {
  const model::Value& paragraphs = (*story)["paragraphs"];
  return para < paragraphs.size() ? model::paragraphLength(paragraphs[para]) : 0;
}

bool endsWithForcedLineEnd(const LineLayout& line, const model::Value* story) {
  if (line.end == 0 || line.start >= line.end) return false;
  const std::u16string text = paragraphText16(story, line.para);
  return line.end <= text.size() && isForcedLineEnd(text[line.end - 1]);
}

// The narrow mark after a paragraph's last line: right of the content of
// a left-to-right line, left of the selected content of a right-to-left
// one. Both sides start from the paragraph's last caret stop rather than
// from the slot's edge, so that the mark of a right-aligned or empty
// right-to-left line stays beside its text.
Span paragraphMark(const LineLayout& line, const std::vector<Span>& selected) {
  const double width = std::max(MIN_MARK_WIDTH, MARK_WIDTH_PER_LINE_HEIGHT * line.height);
  const double lastCaret = line.carets.empty() ? line.x : line.carets.back().x;
  if (line.direction == Direction::Rtl) {
    double end = lastCaret;
    for (const Span& span : selected)
      end = std::min(end, span.left);
    return {end - width, end};
  }
  double start = lastCaret;
  for (const GraphemeBox& box : line.graphemes)
    start = std::max(start, box.right);
  return {start, start + width};
}

std::vector<Span> mergedSpans(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<Span> merged;
  for (const Span& span : spans) {
    if (!merged.empty() && span.left - merged.back().right < MERGE_GAP) {
      merged.back().right = std::max(merged.back().right, span.right);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

std::vector<SelectionRect>& rectsOf(SelectionRects& result, std::string_view frameKey) {
  for (FrameSelection& frame : result) {
    if (frame.frameId == frameKey) return frame.rects;
  }
  result.push_back({std::string(frameKey), {}});
  return result.back().rects;
}

}  // namespace

SelectionRects selectionRects(const DocumentLayout& layout, const model::Value& doc,
                              std::string_view storyId, model::TextPosition from,
                              model::TextPosition to) {
  SelectionRects result;
  const model::Value* story = findStory(doc, storyId);
  if (story == nullptr || from == to) return result;
  if (before(to, from)) std::swap(from, to);

  for (const StoryLine& entry : storyLines(layout, storyId)) {
    const LineLayout& line = *entry.line;
    const bool empty = line.start == line.end;
    if (before({line.para, line.end}, from) && !empty) continue;
    if (!before({line.para, line.start}, to)) continue;

    std::vector<Span> spans;
    for (const GraphemeBox& box : line.graphemes) {
      if (!before({line.para, box.start}, from) && !before(to, {line.para, box.end}))
        spans.push_back({box.left, box.right});
    }
    const model::TextPosition paragraphEnd{line.para, paragraphLength(story, line.para)};
    if (line.end == paragraphEnd.offset && !endsWithForcedLineEnd(line, story) &&
        !before(paragraphEnd, from) && before(paragraphEnd, to))
      spans.push_back(paragraphMark(line, spans));

    for (const Span& span : mergedSpans(std::move(spans))) {
      if (span.right - span.left <= 0) continue;
      rectsOf(result, entry.frameKey)
          .push_back({span.left, line.top, span.right - span.left, line.height});
    }
  }
  return result;
}

}  // namespace brisle::typeset
