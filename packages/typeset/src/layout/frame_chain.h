#pragma once

// A frame chain laid out: the columns of every frame, the story flowed
// through them (shrunk to fit where a frame asks for it), and the placed
// lines handed back to their frames, aligned vertically.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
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

// Story inputs per scale, computed once per story and scale in a pass.
using StoryInputsAt = std::function<const StoryInputs&(double scale)>;

struct ChainContext {
  LayoutCaches& caches;
  const HbFontRegistry& registry;
  std::optional<BaselineGrid> grid;
};

struct ChainLayout {
  std::vector<FrameLayout> frames;  // in chain order
  bool overflow = false;
};

ChainLayout layoutChain(const ChainContext& context, const std::string& storyId,
                        const std::vector<ChainFrame>& frames, const StoryInputsAt& inputs);

// The text of a table cell: the story flowed at scale 1 into one column of
// the given width and unlimited height, filed under `key`.
FrameLayout layoutCellText(const ChainContext& context, const std::string& storyId,
                           const std::string& key, double textWidth, const FieldValues& fields,
                           const StoryInputs& inputs);

}  // namespace brisle::typeset
