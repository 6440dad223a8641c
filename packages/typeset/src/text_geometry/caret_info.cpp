/*
 * Turns a text position in a story into the frame, x, vertical extent and direction of its caret,
 * or nothing when the story or a line for the position is not found.
 */
#include "brisle/typeset/geometry/text_geometry.h"
#include "text_geometry/line_offsets.h"
#include "text_geometry/story_lines.h"

namespace brisle::typeset {

std::optional<CaretInfo> caretInfo(const DocumentLayout& layout, const model::Value& doc,
                                   std::string_view storyId, model::TextPosition position) {
  if (findStory(doc, storyId) == nullptr) return std::nullopt;
  const std::vector<StoryLine> lines = storyLines(layout, storyId);
  const StoryLine* entry = lineOfPosition(lines, position);
  if (entry == nullptr) return std::nullopt;
  const LineLayout& line = *entry->line;
  CaretInfo caret;
  caret.frameId = std::string(entry->frameKey);
  caret.x = caretX(line, position.offset);
  // Measured from the baseline, not from the line's top and height: baseline 100, ascent 8 and
  // descent 2 give a top of 92 and a height of 10.
  caret.top = line.baseline - line.ascent;
  caret.height = line.ascent + line.descent;
  caret.direction = directionAt(line, position.offset);
  return caret;
}

}  // namespace brisle::typeset
