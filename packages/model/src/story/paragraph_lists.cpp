// Cutting paragraphs out of a story and inserting paragraph lists: the
// story side of copy and paste.

#include "brisle/model/story_ops.h"
#include "run_lists.h"

namespace brisle::model {

using namespace story_detail;

// Copies the range as an array of paragraphs and leaves the story as it is. Positions may come in
// either order, and partly covered paragraphs keep their own style and props. A collapsed range
// still yields one paragraph, holding an empty run.
Value extractParagraphs(const Value& story, TextPosition a, TextPosition b) {
  auto [start, end] = orderPositions(clampPosition(story, a), clampPosition(story, b));
  std::vector<Value> copies;
  const Value& paragraphs = story["paragraphs"];
  if (paragraphs.empty()) return Value::array();
  for (std::size_t p = start.para; p <= end.para; ++p) {
    const Value& paragraph = paragraphs[p];
    std::vector<Value> runs = runList(paragraph);
    std::size_t from = p == start.para ? start.offset : 0;
    // The end is cut before the front, while offsets still count from the start of the paragraph.
    // For "abcdef" and 2 to 4 this leaves "abcd", then "cd"; cutting the front first would shift
    // the end offset.
    if (p == end.para) runs.resize(splitRuns(runs, end.offset));
    std::size_t first = splitRuns(runs, from);
    runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(first));
    copies.push_back(finishParagraph(paragraph, std::move(runs), runAt(paragraph, from)));
  }
  return Value::array(std::move(copies));
}

// Returns the position just after the inserted text. Inserting "X" and "Y" between "ab" and "cd"
// gives "abX" and "Ycd", with the result one paragraph down at offset 1.
TextPosition insertParagraphs(Value& story, TextPosition position, const Value& inserted) {
  position = clampPosition(story, position);
  std::vector<Value> paragraphs = paragraphList(story);
  if (inserted.empty() || paragraphs.empty()) return position;
  const Value target = paragraphs[position.para];
  const Value model = runAt(target, position.offset);
  std::vector<Value> runs = runList(target);
  std::size_t cut = splitRuns(runs, position.offset);
  // The tail is copied out before the resize drops it from the target's runs.
  std::vector<Value> tail(runs.begin() + static_cast<std::ptrdiff_t>(cut), runs.end());
  runs.resize(cut);

  // The first inserted paragraph's text joins the target paragraph.
  std::vector<Value> firstRuns = runList(inserted[0]);
  runs.insert(runs.end(), firstRuns.begin(), firstRuns.end());

  if (inserted.size() == 1) {
    // Measured before the tail is added, so the position falls between the inserted text and the
    // old text.
    TextPosition end{position.para, runsLength(runs)};
    runs.insert(runs.end(), tail.begin(), tail.end());
    paragraphs[position.para] = finishParagraph(target, std::move(runs), model);
    story = withParagraphs(story, std::move(paragraphs));
    return end;
  }

  // The target keeps its own paragraph style and props for the first part. The text after the
  // insertion point moves into the last inserted paragraph and takes on that paragraph's
  // formatting.
  paragraphs[position.para] = finishParagraph(target, std::move(runs), model);
  const std::size_t count = inserted.size() - 1;
  TextPosition end;
  for (std::size_t i = 1; i <= count; ++i) {
    const Value& copy = inserted[i];
    Value paragraph = copy.isObject() ? copy : Value::object();
    if (!paragraph.has("styleId")) paragraph = paragraph.with("styleId", nullptr);
    if (!paragraph["props"].isObject()) paragraph = paragraph.with("props", Value::object());
    std::vector<Value> copyRuns = runList(paragraph);
    // Taken before the tail is joined on, so an empty inserted paragraph falls back to its own run
    // formatting.
    Value copyModel = runAtIn(copyRuns, runsLength(copyRuns));
    if (i == count) {
      end = {position.para + i, runsLength(copyRuns)};
      copyRuns.insert(copyRuns.end(), tail.begin(), tail.end());
    }
    // Since i paragraphs already follow or include the target, this index keeps the inserted ones
    // in order ahead of the old next paragraph.
    paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(position.para + i),
                      finishParagraph(paragraph, std::move(copyRuns), copyModel));
  }
  story = withParagraphs(story, std::move(paragraphs));
  return end;
}

}  // namespace brisle::model
