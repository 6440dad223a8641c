/*
 * Unpacks paragraphs and stories into vectors, splits and looks up runs by UTF-16 offset, and
 * packs the results into new values. An edit usually takes a run list, splits it at the edges of
 * its range, changes the pieces, and hands them to finishParagraph, which restores the normal
 * form. Splitting leaves alike neighbours side by side, so indexes hold only until that last step.
 */
#include "run_lists.h"

#include "brisle/model/story_ops.h"
#include "brisle/model/text.h"

namespace brisle::model {

namespace story_detail {

namespace {

std::size_t runLength(const Value& run) {
  return utf16Length(run["text"].asString());
}

}  // namespace

std::vector<Value> runList(const Value& paragraph) {
  auto runs = paragraph["runs"].elements();
  return {runs.begin(), runs.end()};
}

std::vector<Value> paragraphList(const Value& story) {
  auto paragraphs = story["paragraphs"].elements();
  return {paragraphs.begin(), paragraphs.end()};
}

Value withParagraphs(const Value& story, std::vector<Value> paragraphs) {
  return story.with("paragraphs", Value::array(std::move(paragraphs)));
}

std::size_t runsLength(std::span<const Value> runs) {
  std::size_t length = 0;
  for (const Value& run : runs)
    length += runLength(run);
  return length;
}

Value runAtIn(std::span<const Value> runs, std::size_t offset) {
  std::size_t start = 0;
  for (const Value& run : runs) {
    std::size_t end = start + runLength(run);
    // An offset on a boundary belongs to the run before it. With "ab" and "cd", offset 2 finds
    // "ab" and 3 finds "cd". Offset 0 matches nothing here and takes the first non-field run
    // below.
    if (!isFieldRun(run) && start < offset && offset <= end) return run;
    start = end;
  }
  for (const Value& run : runs) {
    if (!isFieldRun(run)) return run;
  }
  if (!runs.empty()) return runs.front();
  return runLike(Value::object(), "");
}

// Returns the index of the first run after the cut, adding a run only if the offset falls inside
// one. For "abcd" and "ef", offset 2 gives "ab", "cd", "ef" and index 1; offset 4 gives index 1
// without a split.
std::size_t splitRuns(std::vector<Value>& runs, std::size_t offset) {
  if (offset >= runsLength(runs)) return runs.size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (start == offset) return i;
    const std::string& text = runs[i]["text"].asString();
    std::size_t length = utf16Length(text);
    if (offset < start + length) {
      std::size_t cut = utf8IndexOfUtf16(text, offset - start);
      Value head = runs[i].with("text", text.substr(0, cut));
      Value tail = runs[i].with("text", text.substr(cut));
      // Both halves are built before this overwrite because `text` may refer to the old run's
      // string.
      runs[i] = std::move(head);
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    start += length;
  }
  return runs.size();
}

Value finishParagraph(const Value& paragraph, std::vector<Value> runs, const Value& fallbackRun) {
  // The fallback goes in before normalising, so its style and props shape the empty run that
  // remains.
  if (runs.empty()) runs.push_back(runLike(fallbackRun, ""));
  return normalizeRuns(paragraph.with("runs", Value::array(std::move(runs))));
}

}  // namespace story_detail

Value runAt(const Value& paragraph, std::size_t offset) {
  return story_detail::runAtIn(paragraph["runs"].elements(), offset);
}

// Copies only style, props and link. A field marker is left behind, so the result is ordinary text
// even when modelled on a field run.
Value runLike(const Value& run, std::string_view text) {
  ObjectBuilder copy;
  copy.set("text", text);
  copy.set("styleId", run["styleId"].isString() ? run["styleId"] : Value());
  copy.set("props", run["props"].isObject() ? run["props"] : Value::object());
  if (const Value* link = run.find("link")) copy.set("link", *link);
  return std::move(copy).build();
}

std::size_t splitRunAt(Value& paragraph, std::size_t offset) {
  std::vector<Value> runs = story_detail::runList(paragraph);
  std::size_t index = story_detail::splitRuns(runs, offset);
  // A split can only add a run, so an equal count means the paragraph can stay as it is. The
  // result is not normalised, as that would merge the two halves again.
  if (runs.size() != paragraph["runs"].size()) {
    paragraph = paragraph.with("runs", Value::array(std::move(runs)));
  }
  return index;
}

}  // namespace brisle::model
