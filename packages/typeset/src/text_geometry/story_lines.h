#pragma once

// A story's lines in reading order, and the line that shows a position.
// The records point into the layout, which must outlive them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "brisle/model/text.h"
#include "brisle/model/value.h"
#include "brisle/typeset/layout/document_layout.h"

namespace brisle::typeset {

struct StoryLine {
  std::string_view frameKey;
  const FrameLayout* frame = nullptr;
  const LineLayout* line = nullptr;
};

// Every line of every frame layout of the story's chain, frame by frame;
// empty for a story without a story layout. Keys that resolve to no frame
// layout contribute nothing.
std::vector<StoryLine> storyLines(const DocumentLayout& layout, std::string_view storyId);

// The first line of the position's paragraph with start <= offset < end;
// else the last one ending at the offset; else none. A position on a
// boundary between two lines therefore belongs to the later line.
const StoryLine* lineOfPosition(const std::vector<StoryLine>& lines, model::TextPosition position);

// The story record in the publication, or nullptr.
const model::Value* findStory(const model::Value& doc, std::string_view storyId);

// The UTF-16 text of one paragraph of the story; empty when either is
// missing.
std::u16string paragraphText16(const model::Value* story, std::size_t para);

}  // namespace brisle::typeset
