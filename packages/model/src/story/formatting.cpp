// Run and paragraph formatting over a range of a story.

#include <algorithm>

#include "brisle/model/story_ops.h"
#include "run_lists.h"

namespace brisle::model {

using namespace story_detail;

namespace {

// Removals come first, so a key found in both lists ends up set. Props that are not an object
// count as empty.
Value updatedProps(const Value& props, const PropsUpdate& update) {
  ObjectBuilder builder(props.isObject() ? props : Value::object());
  for (const std::string& key : update.remove)
    builder.remove(key);
  for (const Member& member : update.set.members())
    builder.set(member.key, member.value);
  return std::move(builder).build();
}

// The part of paragraph `index` inside the ordered range.
struct ParagraphPart {
  std::size_t start;
  std::size_t end;
};

// For a range from {1, 3} to {3, 2}, paragraph 1 is covered from 3 to its end, paragraph 2 in
// full, and paragraph 3 from 0 to 2.
ParagraphPart partOf(std::size_t index, std::size_t length, const TextPosition& start,
                     const TextPosition& end) {
  return {index == start.para ? start.offset : 0, index == end.para ? end.offset : length};
}

// Calls `change` on every run inside the range, paragraph by paragraph, and
// normalises each paragraph it touched. `emptyParagraphs` says whether an
// empty paragraph's run counts as inside.
enum class EmptyParagraphs { Include, Skip };

template <typename Change>
void changeRuns(Value& story, TextPosition a, TextPosition b, EmptyParagraphs empty,
                const Change& change) {
  auto [start, end] = orderPositions(clampPosition(story, a), clampPosition(story, b));
  std::vector<Value> paragraphs = paragraphList(story);
  // Without paragraphs the clamped positions have nothing to index.
  if (paragraphs.empty()) return;
  for (std::size_t p = start.para; p <= end.para; ++p) {
    const Value paragraph = paragraphs[p];
    std::vector<Value> runs = runList(paragraph);
    const std::size_t length = runsLength(runs);
    ParagraphPart part = partOf(p, length, start, end);
    std::size_t from = 0;
    std::size_t to = runs.size();
    // An included empty paragraph skips the range check and the splitting, since its range has no
    // width, and all its runs are changed. In a paragraph with text, a caret or a range that ends
    // at offset 0 changes nothing.
    if (length > 0 || empty == EmptyParagraphs::Skip) {
      if (part.start >= part.end) continue;
      // The start must be split before the end, so that `to` counts the run added by the first
      // split. For "abcdef" and the range 2 to 4, the list becomes "ab", "cdef" with from 1, then
      // "ab", "cd", "ef" with to 2, and only "cd" changes.
      from = splitRuns(runs, part.start);
      to = splitRuns(runs, part.end);
    }
    for (std::size_t i = from; i < to; ++i)
      runs[i] = change(runs[i]);
    // Normalising merges the split pieces again wherever the change left them formatted like their
    // neighbours.
    paragraphs[p] = finishParagraph(paragraph, std::move(runs), runAt(paragraph, part.start));
  }
  story = withParagraphs(story, std::move(paragraphs));
}

template <typename Change>
void changeParagraphs(Value& story, std::size_t first, std::size_t last, const Change& change) {
  std::vector<Value> paragraphs = paragraphList(story);
  if (paragraphs.empty()) return;
  // The two indexes may come in either order and are clamped to the last paragraph. In a story of
  // three, 5 and 1 cover paragraphs 1 to 2, while 7 and 9 cover just paragraph 2.
  std::size_t from = std::min({first, last, paragraphs.size() - 1});
  std::size_t to = std::min(std::max(first, last), paragraphs.size() - 1);
  for (std::size_t p = from; p <= to; ++p)
    paragraphs[p] = change(paragraphs[p]);
  story = withParagraphs(story, std::move(paragraphs));
}

}  // namespace

// An absent styleId keeps each run's style, whereas one that holds a null value clears it. Empty
// paragraphs are included, so their placeholder run takes the new formatting too.
void setRunProps(Value& story, TextPosition a, TextPosition b, const PropsUpdate& props,
                 const std::optional<Value>& styleId) {
  changeRuns(story, a, b, EmptyParagraphs::Include, [&](const Value& run) {
    Value changed = run.with("props", updatedProps(run["props"], props));
    return styleId ? changed.with("styleId", *styleId) : changed;
  });
}

// Only props and, on request, the style are reset, so links and field markers stay. Empty
// paragraphs keep their formatting.
void clearRunFormatting(Value& story, TextPosition a, TextPosition b, RunStyleHandling style) {
  changeRuns(story, a, b, EmptyParagraphs::Skip, [&](const Value& run) {
    Value changed = run.with("props", Value::object());
    return style == RunStyleHandling::Clear ? changed.with("styleId", nullptr) : changed;
  });
}

void setParagraphProps(Value& story, std::size_t firstPara, std::size_t lastPara,
                       const PropsUpdate& props) {
  changeParagraphs(story, firstPara, lastPara, [&](const Value& paragraph) {
    return paragraph.with("props", updatedProps(paragraph["props"], props));
  });
}

// The style is written as given, without a check that it exists. Local props go on overriding it
// unless the caller asks to clear them.
void setParagraphStyle(Value& story, std::size_t firstPara, std::size_t lastPara,
                       const Value& styleId, ParagraphPropsHandling props) {
  changeParagraphs(story, firstPara, lastPara, [&](const Value& paragraph) {
    Value changed = paragraph.with("styleId", styleId);
    return props == ParagraphPropsHandling::Clear ? changed.with("props", Value::object())
                                                  : changed;
  });
}

// Checking the first record's keys is enough, because a shared key must occur there. {fontSize 12,
// underline true} and {fontSize 12} give {fontSize 12}. A single record is returned with all its
// members.
Value commonProps(std::span<const Value> records) {
  if (records.empty()) return Value::object();
  ObjectBuilder common;
  for (const Member& member : records.front().members()) {
    bool shared = std::all_of(records.begin() + 1, records.end(), [&](const Value& record) {
      const Value* other = record.find(member.key);
      return other && equivalent(*other, member.value);
    });
    if (shared) common.set(member.key, member.value);
  }
  return std::move(common).build();
}

}  // namespace brisle::model
