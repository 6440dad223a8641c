#pragma once

// A frame chain laid out: the columns of every frame, the story flowed
// through them (shrunk to fit where a frame asks for it), and the placed
// lines handed back to their frames, aligned vertically.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "brisle/model/value.h"
#include "brisle/typeset/layout/document_layout.h"
#include "layout/story_flow.h"

namespace brisle::typeset {

// One frame of a chain as the whole-publication pass collected it.
struct ChainFrame {
  std::string key;
  model::Value frame;  // the text frame item
  FieldValues fields;
  std::optional<std::string> pageId;
  std::vector<WrapObstacle> obstacles;
  bool onPage = false;  // laid out on a page, so the baseline grid may apply
};

// The publication's baseline grid, when it is enabled with a positive
// increment.
std::optional<BaselineGrid> baselineGridOf(const model::Value& doc);

// Story inputs per scale, computed once per story and scale in a pass.
using StoryInputsAt = std::function<const StoryInputs&(double scale)>;

struct ChainContext {
  LayoutCaches& caches;
  const HbFontRegistry& registry;
  std::optional<BaselineGrid> grid;
};

// The columns of a chain's frames and the flow input over them. The input's
// columns point at their frames' obstacles, so the frames must stay where
// they are while it is used.
struct PreparedChain {
  std::vector<std::vector<LayoutColumn>> columns;  // per frame
  StoryFlowInput flow;
};

PreparedChain prepareChain(const ChainContext& context, const std::vector<ChainFrame>& frames);
// Adds a frame at the end of the chain.
void appendChainFrame(PreparedChain& chain, const ChainFrame& frame);

struct ChainLayout {
  std::vector<FrameLayout> frames;  // in chain order
  bool overflow = false;
};

ChainLayout layoutChain(const ChainContext& context, const std::string& storyId,
                        const std::vector<ChainFrame>& frames, const StoryInputsAt& inputs);

// A chain laid out frame by frame, as far as asked: the frames it hands out
// are those layoutChain() makes. A chain that may shrink its text is laid
// out whole at the first request, since its scale depends on all of it.
class ChainFlow {
 public:
  ChainFlow(const ChainContext& context, std::string storyId, std::vector<ChainFrame> frames,
            StoryInputsAt inputs);
  ~ChainFlow();
  ChainFlow(const ChainFlow&) = delete;
  ChainFlow& operator=(const ChainFlow&) = delete;

  // Lays out the frames before `count`; returns those finished by this
  // call, in chain order, each with its index.
  std::vector<std::pair<std::size_t, FrameLayout>> advance(std::size_t count);
  bool done() const { return finished_ == frames_.size(); }
  // Once done.
  bool overflow() const { return overflow_; }
  const std::vector<ChainFrame>& frames() const { return frames_; }

 private:
  struct Flow;
  const ChainContext& context_;
  std::string storyId_;
  std::vector<ChainFrame> frames_;
  StoryInputsAt inputs_;
  std::unique_ptr<Flow> flow_;
  std::size_t finished_ = 0;
  bool overflow_ = false;
};

// The text of a table cell: the story flowed at scale 1 into one column of
// the given width and unlimited height, filed under `key`.
FrameLayout layoutCellText(const ChainContext& context, const std::string& storyId,
                           const std::string& key, double textWidth, const FieldValues& fields,
                           const StoryInputs& inputs);

}  // namespace brisle::typeset
