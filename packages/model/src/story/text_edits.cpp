// Inserting and deleting text: the operations behind typing, Enter,
// Backspace and Delete.

#include <vector>

#include "brisle/model/story_ops.h"
#include "run_lists.h"

namespace brisle::model {

using namespace story_detail;

namespace {

// Splits at CR, LF or CRLF and drops the break characters. The result has at least one entry, even
// for empty text, so callers may use front() and back() freely. For example, "a\r\nb\n" gives "a",
// "b" and an empty last line.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CRLF pair, which would otherwise count as a second break and add an
      // empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Props that are not an object come back as an empty object, so the new paragraph gets an object
// either way.
Value withoutDropCap(const Value& props) {
  if (!props.isObject()) return Value::object();
  return props.without("dropCap");
}

// Splits paragraph `index` at `offset`; the new paragraph follows it. The
// paragraph vector holds the story's paragraphs.
void splitParagraphIn(std::vector<Value>& paragraphs, std::size_t index, std::size_t offset,
                      const std::optional<std::string>& nextStyleId) {
  // A copy, because the slot is overwritten below and the insert may move the vector's elements,
  // while styleId refers into this value.
  const Value paragraph = paragraphs[index];
  std::vector<Value> runs = runList(paragraph);
  // Both the end test and the format model must be read before the runs are cut, since they
  // describe the whole paragraph.
  const bool atEnd = offset >= runsLength(runs);
  const Value model = runAtIn(runs, offset);
  std::size_t cut = splitRuns(runs, offset);
  std::vector<Value> moved(runs.begin() + static_cast<std::ptrdiff_t>(cut), runs.end());
  runs.resize(cut);
  // A split at the end moves nothing, so the new paragraph gets an empty run that carries the
  // format for further typing.
  if (moved.empty()) moved.push_back(runLike(model, ""));

  const Value& styleId = paragraph["styleId"];
  const bool nextStyle = atEnd && nextStyleId.has_value();
  Value newStyleId = nextStyle ? Value(*nextStyleId) : styleId;
  // A real change of style starts with empty props. If the style stays the same, the props carry
  // over except for the drop cap.
  Value newProps =
      nextStyle && newStyleId != styleId ? Value::object() : withoutDropCap(paragraph["props"]);
  Value next = paragraph.with("styleId", newStyleId).with("props", newProps);
  paragraphs[index] = finishParagraph(paragraph, std::move(runs), model);
  paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                    finishParagraph(next, std::move(moved), model));
}

}  // namespace

TextPosition insertText(Value& story, TextPosition position, std::string_view text,
                        const std::optional<RunFormat>& format) {
  // Clamping comes first so that the paragraph index and offset used below lie inside the story.
  position = clampPosition(story, position);
  std::vector<Value> paragraphs = paragraphList(story);
  if (paragraphs.empty()) return position;
  const std::vector<std::string> lines = linesOf(text);
  const Value paragraph = paragraphs[position.para];
  std::vector<Value> runs = runList(paragraph);

  // The model is the run at the insertion point, taken before the split. Every run inserted below
  // copies its format from it, unless the caller's format replaces the style and props.
  Value model = runAtIn(runs, position.offset);
  if (format) {
    model = runLike(model, "").with("styleId", format->styleId).with("props", format->props);
  }
  std::size_t at = splitRuns(runs, position.offset);
  runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at), runLike(model, lines.front()));
  // Offsets count UTF-16 units while the lines are UTF-8 bytes, hence the conversion.
  TextPosition end{position.para, position.offset + utf16Length(lines.front())};
  // Stored without finishParagraph for now, because the split below reads the runs from this slot;
  // the head is finished after the multi-line part.
  paragraphs[position.para] = paragraph.with("runs", Value::array(std::move(runs)));

  if (lines.size() > 1) {
    // Splits right after the first inserted line. Without a next style, the tail keeps the style
    // of the paragraph it came from.
    splitParagraphIn(paragraphs, position.para, end.offset, std::nullopt);
    Value props = paragraph["props"].isObject() ? paragraph["props"] : Value::object();
    // Inserting "a\nb\nc" into paragraph 2 leaves "a" at the end of 2 and the old tail in 3. The
    // middle line "b" goes in at 2 + 1 = 3, which pushes the tail to 2 + 3 - 1 = 4, where "c" is
    // put in front.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      Value middle = Value::object({{"styleId", paragraph["styleId"]},
                                    {"props", props},
                                    {"runs", Value::array({runLike(model, lines[i])})}});
      paragraphs.insert(paragraphs.begin() + static_cast<std::ptrdiff_t>(position.para + i),
                        std::move(middle));
    }
    const std::size_t tailIndex = position.para + lines.size() - 1;
    std::vector<Value> tailRuns = runList(paragraphs[tailIndex]);
    tailRuns.insert(tailRuns.begin(), runLike(model, lines.back()));
    paragraphs[tailIndex] = finishParagraph(paragraphs[tailIndex], std::move(tailRuns), model);
    // The caret lands after the last inserted line, so its offset counts from the start of the
    // tail paragraph and not from the old position.
    end = {tailIndex, utf16Length(lines.back())};
  }
  paragraphs[position.para] =
      finishParagraph(paragraphs[position.para], runList(paragraphs[position.para]), model);
  story = withParagraphs(story, std::move(paragraphs));
  return end;
}

// Inserts a field as a run of its own, in the format of the run at the position. The returned
// caret is one unit further on; a story without paragraphs is left alone.
TextPosition insertField(Value& story, TextPosition position, FieldKind kind) {
  position = clampPosition(story, position);
  std::vector<Value> paragraphs = paragraphList(story);
  if (paragraphs.empty()) return position;
  const Value paragraph = paragraphs[position.para];
  std::vector<Value> runs = runList(paragraph);
  Value field =
      runLike(runAtIn(runs, position.offset), FIELD_TEXT).with("field", fieldKindName(kind));
  std::size_t at = splitRuns(runs, position.offset);
  runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at), std::move(field));
  paragraphs[position.para] = finishParagraph(paragraph, std::move(runs), Value::object());
  story = withParagraphs(story, std::move(paragraphs));
  return {position.para, position.offset + 1};
}

// Returns the start of the new paragraph. The next style takes effect only for a split at the
// paragraph's end; elsewhere both halves keep the same style.
TextPosition splitParagraph(Value& story, TextPosition position,
                            const std::optional<std::string>& nextStyleId) {
  position = clampPosition(story, position);
  std::vector<Value> paragraphs = paragraphList(story);
  if (paragraphs.empty()) return position;
  splitParagraphIn(paragraphs, position.para, position.offset, nextStyleId);
  story = withParagraphs(story, std::move(paragraphs));
  return {position.para + 1, 0};
}

// Accepts its two ends in either order and returns the earlier one, which is where the caret
// belongs afterwards. An empty range leaves the story untouched.
TextPosition deleteRange(Value& story, TextPosition a, TextPosition b) {
  auto [start, end] = orderPositions(clampPosition(story, a), clampPosition(story, b));
  if (start == end) return start;
  std::vector<Value> paragraphs = paragraphList(story);
  const Value first = paragraphs[start.para];
  std::vector<Value> runs = runList(first);

  if (start.para == end.para) {
    // Cutting at the start first keeps `from` valid, as the second cut lies further on and only
    // changes runs from there.
    std::size_t from = splitRuns(runs, start.offset);
    std::size_t to = splitRuns(runs, end.offset);
    // The deleted text's format survives in an emptied paragraph, so that
    // typing continues in it.
    Value removedModel = from < to ? runs[from] : runAtIn(runs, start.offset);
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(from),
               runs.begin() + static_cast<std::ptrdiff_t>(to));
    paragraphs[start.para] = finishParagraph(first, std::move(runs), removedModel);
  } else {
    Value model = runAtIn(runs, start.offset);
    // Keeps what precedes the range, then appends what follows it in the last paragraph. The
    // result is built on the first paragraph, not the last.
    runs.resize(splitRuns(runs, start.offset));
    std::vector<Value> lastRuns = runList(paragraphs[end.para]);
    std::size_t from = splitRuns(lastRuns, end.offset);
    runs.insert(runs.end(), lastRuns.begin() + static_cast<std::ptrdiff_t>(from), lastRuns.end());
    paragraphs[start.para] = finishParagraph(first, std::move(runs), model);
    // Removes the paragraphs after the first up to and including the last. A range from paragraph
    // 1 to 3 erases 2 and 3.
    paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(start.para) + 1,
                     paragraphs.begin() + static_cast<std::ptrdiff_t>(end.para) + 1);
  }
  story = withParagraphs(story, std::move(paragraphs));
  return start;
}

}  // namespace brisle::model
