#include "layout/frame_chain.h"

#include <algorithm>
#include <cmath>

#include "brisle/typeset/layout/table_layout.h"
#include "layout/vertical_align.h"

namespace brisle::typeset {
namespace {

// The height of a column that grows with its text.
constexpr double UNLIMITED_HEIGHT = 10000000;
constexpr double MIN_FONT_SCALE = 0.05;
constexpr int SHRINK_STEPS = 9;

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

struct PreparedChain {
  std::vector<std::vector<LayoutColumn>> columns;  // per frame
  StoryFlowInput flow;
};

PreparedChain prepareChain(const ChainContext& context, const std::vector<ChainFrame>& frames) {
  PreparedChain chain;
  chain.flow.grid = context.grid;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const ChainFrame& frame = frames[f];
    chain.columns.push_back(frameColumns(frame.frame));
    FlowFrameInfo info;
    info.fields = frame.fields;
    if (frame.onPage && frame.frame["rotation"].asNumber() == 0)
      info.pageY = frame.frame["y"].asNumber();
    chain.flow.frames.push_back(std::move(info));
    const std::vector<LayoutColumn>& columns = chain.columns.back();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      chain.flow.columns.push_back({columns[i].x, columns[i].y, columns[i].width, columns[i].height,
                                    &frame.obstacles, f, i});
    }
  }
  return chain;
}

bool hasShrink(const std::vector<ChainFrame>& frames) {
  for (const ChainFrame& frame : frames) {
    if (frame.frame["autoFit"].asStringView() == "shrink") return true;
  }
  return false;
}

// Hands the placed lines to their frames and columns.
ChainLayout assemble(const std::string& storyId, const std::vector<ChainFrame>& frames,
                     const PreparedChain& chain, StoryFlowResult&& flow, double scale) {
  ChainLayout layout;
  layout.overflow = flow.overflow;
  std::size_t next = 0;
  model::TextPosition previousEnd;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    FrameLayout frame;
    frame.frameId = frames[f].frame["id"].asString();
    frame.storyId = storyId;
    frame.pageId = frames[f].pageId;
    frame.columns = chain.columns[f];
    frame.fontScale = scale;
    while (next < flow.lines.size() && chain.flow.columns[flow.lines[next].column].frame == f) {
      frame.lines.push_back(std::move(flow.lines[next].line));
      ++next;
    }
    const std::string align(frames[f].frame["verticalAlign"].asStringView());
    if (align == "middle" || align == "bottom" || align == "justify") {
      if (frames[f].obstacles.empty()) alignColumns(frame, align);
    }
    frame.contentHeight = contentHeight(frame);
    if (frame.lines.empty()) {
      frame.start = previousEnd;
      frame.end = previousEnd;
    } else {
      frame.start = {frame.lines.front().para, frame.lines.front().start};
      frame.end = {frame.lines.back().para, frame.lines.back().end};
    }
    previousEnd = frame.end;
    frame.overflow = flow.overflow && f + 1 == frames.size();
    layout.frames.push_back(std::move(frame));
  }
  return layout;
}

}  // namespace

ChainLayout layoutChain(const ChainContext& context, const std::string& storyId,
                        const std::vector<ChainFrame>& frames, const StoryInputsAt& inputs) {
  PreparedChain chain = prepareChain(context, frames);
  auto flowAt = [&](double scale) {
    chain.flow.story = &inputs(scale);
    return flowStory(context.caches, context.registry, chain.flow);
  };
  StoryFlowResult flow = flowAt(1);
  double scale = 1;
  if (flow.overflow && hasShrink(frames)) {
    double low = MIN_FONT_SCALE;
    double high = 1;
    std::optional<StoryFlowResult> best;
    for (int step = 0; step < SHRINK_STEPS; ++step) {
      const double middle = (low + high) / 2;
      StoryFlowResult attempt = flowAt(middle);
      if (attempt.overflow) {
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
      scale = MIN_FONT_SCALE;
      flow = flowAt(MIN_FONT_SCALE);
    }
  }
  return assemble(storyId, frames, chain, std::move(flow), scale);
}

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
