/*
 * Flattens a story's frame chain into one list of lines and finds positions in it, and reads story
 * records and paragraph text from the document. Missing stories, frames or paragraphs give an
 * empty result or nullptr instead of an error.
 */
#include "text_geometry/story_lines.h"

#include "brisle/model/unicode/utf.h"

namespace brisle::typeset {

std::vector<StoryLine> storyLines(const DocumentLayout& layout, std::string_view storyId) {
  std::vector<StoryLine> lines;
  auto story = layout.stories.find(storyId);
  if (story == layout.stories.end()) return lines;
  // The key must stay a reference: frameKey is a view into this string in the layout, and a copy
  // would leave it dangling.
  for (const std::string& key : story->second.frameIds) {
    const FrameLayout* frame = getFrameLayout(layout, key);
    if (frame == nullptr) continue;
    for (const LineLayout& line : frame->lines)
      lines.push_back({key, frame, &line});
  }
  return lines;
}

const StoryLine* lineOfPosition(const std::vector<StoryLine>& lines, model::TextPosition position) {
  const StoryLine* endingThere = nullptr;
  for (const StoryLine& entry : lines) {
    const LineLayout& line = *entry.line;
    if (line.para != position.para) continue;
    if (line.start <= position.offset && position.offset < line.end) return &entry;
    if (line.end == position.offset) endingThere = &entry;
  }
  return endingThere;
}

const model::Value* findStory(const model::Value& doc, std::string_view storyId) {
  const model::Value* stories = doc.find("stories");
  if (stories == nullptr || !stories->isObject()) return nullptr;
  const model::Value* story = stories->find(storyId);
  return story != nullptr && story->isObject() ? story : nullptr;
}

std::u16string paragraphText16(const model::Value* story, std::size_t para) {
  if (story == nullptr) return {};
  const model::Value& paragraphs = (*story)["paragraphs"];
  if (!paragraphs.isArray() || para >= paragraphs.size()) return {};
  return model::unicode::utf8ToUtf16(model::paragraphText(paragraphs[para]));
}

}  // namespace brisle::typeset
