#pragma once

// Story flow: a story's paragraphs poured through the columns of its
// frame chain, flattened into one list.
//
// Paragraphs are flowed one at a time from a state (column, y, whether the
// column is still empty). A completed paragraph is checked against its
// keep rules (keep lines together, orphans, widows); a rule that wants it
// elsewhere gives it a hint (start in the next column, or break before a
// given line) and the paragraph is flowed again from the same state. Each
// distinct hint is tried once per paragraph, and an iteration budget bounds
// the whole flow, so contradictory rules cannot loop. Keep-with-next looks
// one paragraph back: when the next paragraph starts in another column,
// the previous one is flowed again, starting in the next column itself.
//
// A flow can stop part way and go on later: it stops only where nothing
// placed so far can change any more (between paragraphs, where no
// keep-with-next can pull the previous paragraph on), so the lines it has
// handed out are exactly those a flow in one go places.
//
// Lines come from the set-line cache keyed by their geometry relative to
// their own top, so a line that only moved down (because text above it
// grew) is a lookup and a shift, not a new setting.

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "brisle/model/text.h"
#include "brisle/typeset/fonts/font_registry.h"
#include "brisle/typeset/lines/line_layout.h"
#include "brisle/typeset/shaping/prepared_paragraph.h"
#include "brisle/typeset/wrap/wrap_obstacles.h"
#include "layout/layout_caches.h"
#include "layout/story_inputs.h"

namespace brisle::typeset {

// The publication's baseline grid, when it applies at all.
struct BaselineGrid {
  double start = 0;
  double increment = 0;
};

struct FlowColumn {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  const std::vector<WrapObstacle>* obstacles = nullptr;  // never null
  std::size_t frame = 0;                                 // index of its frame in the chain
  std::size_t index = 0;                                 // column index in its frame
};

// What a frame of the chain contributes to the flow besides its columns.
struct FlowFrameInfo {
  FieldValues fields;
  std::optional<double> pageY;  // none when rotated or not on a page
};

struct PlacedLine {
  LineLayout line;
  std::size_t column = 0;  // index into the flattened columns
};

struct StoryFlowResult {
  std::vector<PlacedLine> lines;
  bool overflow = false;
  model::TextPosition overflowAt;
  // Frames (indexes in the chain) whose first line is taller than the frame.
  std::vector<std::size_t> oversizedFrames;
};

struct StoryFlowInput {
  const StoryInputs* story = nullptr;
  std::vector<FlowColumn> columns;
  std::vector<FlowFrameInfo> frames;
  std::optional<BaselineGrid> grid;
};

// A story flow that can stop and go on. `input` must outlive it and stay
// where it is.
class StoryFlow {
 public:
  StoryFlow(LayoutCaches& caches, const HbFontRegistry& registry, const StoryFlowInput& input);
  ~StoryFlow();
  StoryFlow(const StoryFlow&) = delete;
  StoryFlow& operator=(const StoryFlow&) = delete;

  // Flows on until every line of the columns before `column` (an index
  // into the flattened columns) is final, or the story ends.
  void advance(std::size_t column);
  void finish() { advance(static_cast<std::size_t>(-1)); }
  bool done() const;

  // Hands out the final lines of the columns before `column` not handed out
  // before, in order. Only columns advance() was asked for are final.
  std::vector<PlacedLine> takeLines(std::size_t column);
  // After the flow is done.
  bool overflow() const;
  model::TextPosition overflowAt() const;
  // Frames (indexes in the chain) whose first line hangs out below them,
  // among the paragraphs flowed so far.
  std::vector<std::size_t> oversizedFrames() const;

  // A flow that overflowed takes back the step that ran out of columns, so
  // that it goes on through columns appended to the input since then. Up
  // to that step a flow reads no column it has not reached, so the one
  // that goes on ends exactly as a flow through all the columns in one go.
  // Nothing happens to a flow that did not overflow.
  void reopen();
  // Lets go of the lines of paragraphs placed before `column` that no
  // keep-with-next can flow again, for a flow that is asked only about its
  // last columns: takeLines() and placedFrom() no longer see them.
  void releaseSettledLines(std::size_t column);
  // The first and last position of the lines placed in the columns from
  // `column` on and neither handed out nor released; none when there are
  // none.
  std::optional<std::pair<model::TextPosition, model::TextPosition>> placedFrom(
      std::size_t column) const;

 private:
  struct Progress;
  LayoutCaches& caches_;
  const HbFontRegistry& registry_;
  const StoryFlowInput& input_;
  std::unique_ptr<Progress> progress_;
};

StoryFlowResult flowStory(LayoutCaches& caches, const HbFontRegistry& registry,
                          const StoryFlowInput& input);

}  // namespace brisle::typeset
