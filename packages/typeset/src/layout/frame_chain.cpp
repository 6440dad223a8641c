/*
 * Turns text frames into a flat list of columns, lets a story flow through them and sorts the
 * placed lines back into one FrameLayout per frame. layoutChain() does a whole chain at once and
 * looks for a smaller font scale when text spills and a frame asks for shrinking. ChainFlow does
 * the same work in portions and keeps its flow between calls, while layoutCellText() uses a single
 * tall column. Both chain routes pass the end of one frame on to the next, so frames have to be
 * handled in chain order.
 */
#include "layout/frame_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "brisle/typeset/layout/table_layout.h"
#include "layout/vertical_align.h"

namespace brisle::typeset {
namespace {

// The height of a column that grows with its text.
constexpr double UNLIMITED_HEIGHT = 10000000;
// Lower end of the search for a shrink scale, and the scale used when no attempt fits.
constexpr double MIN_FONT_SCALE = 0.05;
// Nine halvings narrow the range from 0.05 to 1 down to 0.95 / 512, about 0.002.
constexpr int SHRINK_STEPS = 9;

// Columns are in the frame's own coordinates and start at the insets. A frame 200 wide with insets
// of 4, two columns and a gutter of 12 has 192 to share, so a column is (192 - 12) / 2 = 90 wide,
// and the two lie at x 4 and 106. Insets or gutters larger than the frame give a width of 0 rather
// than a negative one.
std::vector<LayoutColumn> frameColumns(const model::Value& frame) {
  const model::Value& insets = frame["insets"];
  const double left = insets["left"].asNumber(4);
  const double right = insets["right"].asNumber(4);
  const double top = insets["top"].asNumber(4);
  const double bottom = insets["bottom"].asNumber(4);
  const double areaWidth = std::max(0.0, frame["width"].asNumber() - left - right);
  const double height = frame["autoFit"].asStringView() == "grow"
                            ? UNLIMITED_HEIGHT
                            : std::max(0.0, frame["height"].asNumber() - top - bottom);
  // The count is cut to a whole number and held between 1 and 1000 before the cast: 2.7 gives 2,
  // while 0, a negative number or NaN gives 1.
  const double requested = std::trunc(frame["columns"]["count"].asNumber(1));
  const std::size_t count =
      requested >= 1 ? static_cast<std::size_t>(std::min(requested, 1000.0)) : 1;
  const double gutter = count > 1 ? frame["columns"]["gutter"].asNumber(12) : 0;
  const double width = std::max(
      0.0, (areaWidth - gutter * static_cast<double>(count - 1)) / static_cast<double>(count));
  std::vector<LayoutColumn> columns;
  for (std::size_t i = 0; i < count; ++i)
    columns.push_back({left + static_cast<double>(i) * (width + gutter), top, width, height});
  return columns;
}

}  // namespace

std::optional<BaselineGrid> baselineGridOf(const model::Value& doc) {
  const model::Value& grid = doc["setup"]["baselineGrid"];
  const double increment = grid["increment"].asNumber();
  // Written as !(increment > 0) so that NaN is refused along with zero and negative values; the
  // grid snapping divides by the increment.
  if (!grid["enabled"].isTrue() || !(increment > 0)) return std::nullopt;
  return BaselineGrid{grid["start"].asNumber(), increment};
}

// The new frame's index is the number of frames so far, which keeps chain.columns, flow.frames and
// the frame index stored with the columns in step.
void appendChainFrame(PreparedChain& chain, const ChainFrame& frame) {
  const std::size_t f = chain.columns.size();
  chain.columns.push_back(frameColumns(frame.frame));
  FlowFrameInfo info;
  info.fields = frame.fields;
  // Without a pageY the flow leaves the frame's rows off the baseline grid, so only unrotated
  // frames on a page follow it.
  if (frame.onPage && frame.frame["rotation"].asNumber() == 0)
    info.pageY = frame.frame["y"].asNumber();
  chain.flow.frames.push_back(std::move(info));
  const std::vector<LayoutColumn>& columns = chain.columns.back();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    chain.flow.columns.push_back(
        {columns[i].x, columns[i].y, columns[i].width, columns[i].height, &frame.obstacles, f, i});
  }
}

// chain.flow.story is not set here; the caller points it at the inputs of the scale it flows at.
PreparedChain prepareChain(const ChainContext& context, const std::vector<ChainFrame>& frames) {
  PreparedChain chain;
  chain.flow.grid = context.grid;
  for (const ChainFrame& frame : frames)
    appendChainFrame(chain, frame);
  return chain;
}

namespace {

// Overset text, or a frame's first line hanging out below it: either way
// some text is not inside its frames.
bool spillsOver(const StoryFlowResult& flow) {
  return flow.overflow || !flow.oversizedFrames.empty();
}

bool contains(const std::vector<std::size_t>& frames, std::size_t frame) {
  return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

// Whether any obstacle (with its offset) overlaps a column: lines that no
// obstacle reaches can move with vertical alignment without running into one.
bool obstaclesReach(const std::vector<WrapObstacle>& obstacles,
                    const std::vector<LayoutColumn>& columns) {
  // The test uses the obstacle's bounding box, so it may report a reach where the outline itself
  // misses the column. An obstacle without points keeps left at infinity and right at minus
  // infinity and overlaps nothing.
  for (const WrapObstacle& obstacle : obstacles) {
    double left = std::numeric_limits<double>::infinity();
    double right = -left;
    for (const std::vector<model::Point>& polygon : obstacle.polygons) {
      for (const model::Point& point : polygon) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
      }
    }
    for (const LayoutColumn& column : columns) {
      if (left - obstacle.offset < column.x + column.width && right + obstacle.offset > column.x &&
          obstacle.top - obstacle.offset < column.y + column.height &&
          obstacle.bottom + obstacle.offset > column.y)
        return true;
    }
  }
  return false;
}

bool hasShrink(const std::vector<ChainFrame>& frames) {
  for (const ChainFrame& frame : frames) {
    if (frame.frame["autoFit"].asStringView() == "shrink") return true;
  }
  return false;
}

// One frame from its lines: vertical alignment, content height, and the
// positions it shows (a frame without lines shows the previous end).
FrameLayout assembleFrame(const std::string& storyId, const ChainFrame& source,
                          const std::vector<LayoutColumn>& columns, std::vector<LineLayout> lines,
                          double scale, const model::TextPosition& previousEnd, bool overflow) {
  FrameLayout frame;
  frame.frameId = source.frame["id"].asString();
  frame.storyId = storyId;
  frame.pageId = source.pageId;
  frame.columns = columns;
  frame.fontScale = scale;
  frame.lines = std::move(lines);
  const std::string align(source.frame["verticalAlign"].asStringView());
  if (align == "middle" || align == "bottom" || align == "justify") {
    if (!obstaclesReach(source.obstacles, columns)) alignColumns(frame, align);
  }
  frame.contentHeight = contentHeight(frame);
  if (frame.lines.empty()) {
    frame.start = previousEnd;
    frame.end = previousEnd;
  } else {
    frame.start = {frame.lines.front().para, frame.lines.front().start};
    frame.end = {frame.lines.back().para, frame.lines.back().end};
  }
  frame.overflow = overflow;
  return frame;
}

// Hands the placed lines to their frames and columns.
ChainLayout assemble(const std::string& storyId, const std::vector<ChainFrame>& frames,
                     const PreparedChain& chain, StoryFlowResult&& flow, double scale) {
  ChainLayout layout;
  layout.overflow = flow.overflow;
  std::size_t next = 0;
  model::TextPosition previousEnd;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    std::vector<LineLayout> lines;
    // Lines arrive in column order and columns in frame order, so one cursor serves the whole
    // chain; a frame that received no line gets an empty list.
    while (next < flow.lines.size() && chain.flow.columns[flow.lines[next].column].frame == f) {
      lines.push_back(std::move(flow.lines[next].line));
      ++next;
    }
    // Overset text is reported by the last frame alone, while a frame whose first line hangs out
    // below it reports that itself.
    const bool overflow =
        (flow.overflow && f + 1 == frames.size()) || contains(flow.oversizedFrames, f);
    layout.frames.push_back(assembleFrame(storyId, frames[f], chain.columns[f], std::move(lines),
                                          scale, previousEnd, overflow));
    previousEnd = layout.frames.back().end;
  }
  return layout;
}

}  // namespace

ChainLayout layoutChain(const ChainContext& context, const std::string& storyId,
                        const std::vector<ChainFrame>& frames, const StoryInputsAt& inputs) {
  PreparedChain chain = prepareChain(context, frames);
  // Only the story inputs change with the scale. Columns and obstacles stay as prepared, so one
  // chain serves all attempts.
  auto flowAt = [&](double scale) {
    chain.flow.story = &inputs(scale);
    return flowStory(context.caches, context.registry, chain.flow);
  };
  StoryFlowResult flow = flowAt(1);
  double scale = 1;
  // Scale 1 is kept when everything fits. Otherwise the range is halved: 0.525 is tried first,
  // then 0.2875 if that spills or 0.7625 if it fits. `best` holds the flow of the last scale that
  // fitted, which is also the largest one, as `low` only rises.
  if (spillsOver(flow) && hasShrink(frames)) {
    double low = MIN_FONT_SCALE;
    double high = 1;
    std::optional<StoryFlowResult> best;
    for (int step = 0; step < SHRINK_STEPS; ++step) {
      const double middle = (low + high) / 2;
      StoryFlowResult attempt = flowAt(middle);
      if (spillsOver(attempt)) {
        high = middle;
      } else {
        low = middle;
        best = std::move(attempt);
        scale = middle;
      }
    }
    if (best) {
      flow = std::move(*best);
    } else {
      // The text is set at the smallest scale and may still overflow there.
      scale = MIN_FONT_SCALE;
      flow = flowAt(MIN_FONT_SCALE);
    }
  }
  return assemble(storyId, frames, chain, std::move(flow), scale);
}

// What is kept between calls of advance() while the chain is partly laid out; it is dropped once
// the last frame has been handed out.
struct ChainFlow::Flow {
  PreparedChain chain;
  std::unique_ptr<StoryFlow> story;
  std::vector<std::size_t> columnEnd;  // per frame: one past its last flattened column
  model::TextPosition previousEnd;
};

// `context` is kept by reference and must outlive this object. The frames are taken over, because
// the prepared columns point into them from one call of advance() to the next.
ChainFlow::ChainFlow(const ChainContext& context, std::string storyId,
                     std::vector<ChainFrame> frames, StoryInputsAt inputs)
    : context_(context),
      storyId_(std::move(storyId)),
      frames_(std::move(frames)),
      inputs_(std::move(inputs)) {}

ChainFlow::~ChainFlow() = default;

std::vector<std::pair<std::size_t, FrameLayout>> ChainFlow::advance(std::size_t count) {
  std::vector<std::pair<std::size_t, FrameLayout>> out;
  // A count beyond the chain means all of it, and asking again for frames already handed out
  // returns nothing.
  count = std::min(count, frames_.size());
  if (finished_ >= count) return out;
  if (hasShrink(frames_)) {
    ChainLayout whole = layoutChain(context_, storyId_, frames_, inputs_);
    overflow_ = whole.overflow;
    for (std::size_t f = finished_; f < whole.frames.size(); ++f)
      out.emplace_back(f, std::move(whole.frames[f]));
    finished_ = frames_.size();
    return out;
  }
  if (!flow_) {
    flow_ = std::make_unique<Flow>();
    flow_->chain = prepareChain(context_, frames_);
    flow_->chain.flow.story = &inputs_(1);
    const std::vector<FlowColumn>& columns = flow_->chain.flow.columns;
    flow_->columnEnd.assign(frames_.size(), 0);
    // Columns are listed frame by frame, so the last write for a frame comes from its highest
    // column: frames with two columns and one column give the ends 2 and 3.
    for (std::size_t c = 0; c < columns.size(); ++c)
      flow_->columnEnd[columns[c].frame] = c + 1;
    flow_->story =
        std::make_unique<StoryFlow>(context_.caches, context_.registry, flow_->chain.flow);
  }
  Flow& flow = *flow_;
  // The last frame learns whether the story overflowed only at the end.
  const bool toEnd = count == frames_.size();
  // The limit is a number of flattened columns; lines in columns below it are the ones this call
  // takes.
  const std::size_t limit = toEnd ? flow.chain.flow.columns.size() : flow.columnEnd[count - 1];
  if (toEnd)
    flow.story->finish();
  else
    flow.story->advance(limit);
  std::vector<PlacedLine> placed =
      flow.story->takeLines(toEnd ? static_cast<std::size_t>(-1) : limit);
  const std::vector<std::size_t> oversized = flow.story->oversizedFrames();
  std::size_t next = 0;
  for (std::size_t f = finished_; f < count; ++f) {
    std::vector<LineLayout> lines;
    while (next < placed.size() && flow.chain.flow.columns[placed[next].column].frame == f) {
      lines.push_back(std::move(placed[next].line));
      ++next;
    }
    const bool last = f + 1 == frames_.size();
    const bool overflow = (last && flow.story->overflow()) || contains(oversized, f);
    FrameLayout frame = assembleFrame(storyId_, frames_[f], flow.chain.columns[f], std::move(lines),
                                      1, flow.previousEnd, overflow);
    // Kept across calls, so that an empty frame asked for later still shows the end of the text
    // before it.
    flow.previousEnd = frame.end;
    out.emplace_back(f, std::move(frame));
  }
  finished_ = count;
  if (toEnd) {
    // Copied before the flow is dropped, since overflow() has to answer afterwards.
    overflow_ = flow.story->overflow();
    flow_.reset();
  }
  return out;
}

// The obstacle list is static because the column holds a pointer to it. The frame info has no
// pageY, so cell text does not follow the baseline grid, and a width below 1 is raised to 1.
FrameLayout layoutCellText(const ChainContext& context, const std::string& storyId,
                           const std::string& key, double textWidth, const FieldValues& fields,
                           const StoryInputs& inputs) {
  static const std::vector<WrapObstacle> NO_OBSTACLES;
  StoryFlowInput input;
  input.story = &inputs;
  input.columns.push_back({0, 0, std::max(1.0, textWidth), UNLIMITED_HEIGHT, &NO_OBSTACLES, 0, 0});
  input.frames.push_back({fields, std::nullopt});
  StoryFlowResult flow = flowStory(context.caches, context.registry, input);

  FrameLayout frame;
  frame.frameId = key;
  frame.storyId = storyId;
  frame.columns.push_back({0, 0, std::max(1.0, textWidth), UNLIMITED_HEIGHT});
  for (PlacedLine& line : flow.lines)
    frame.lines.push_back(std::move(line.line));
  frame.overflow = flow.overflow;
  frame.contentHeight = contentHeight(frame);
  if (!frame.lines.empty()) {
    frame.start = {frame.lines.front().para, frame.lines.front().start};
    frame.end = {frame.lines.back().para, frame.lines.back().end};
  }
  return frame;
}

}  // namespace brisle::typeset
