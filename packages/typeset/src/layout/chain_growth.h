#pragma once

// A story's chain that grows one frame at a time, as autoflow grows it.
//
// Autoflow adds a frame, asks whether the story still overflows and whether
// the new frame received text, and repeats. Laying out the whole
// publication for every frame makes a long import quadratic. The answers
// only need this one story's flow, and a flow that ran out of columns can
// go on through columns appended to it (StoryFlow::reopen) and end as a
// flow through all of them in one go. So each frame costs what the text it
// receives costs, and the run is linear in the length of the story.
//
// The shortcut holds only where nothing a new page changes reaches the
// story's earlier frames: every frame of the chain is a text frame on a
// document page no later than the one the chain grows from, no frame
// shrinks its text (the scale depends on the whole chain), no run shows a
// field (page numbers and the page count change with every page), no
// other story lists the frames, and the new page leaves the obstacles of
// the frames on the page before it as they were. Where it does not hold,
// start() or grow() answer nothing and the caller lays out the version
// itself.

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "brisle/model/autoflow.h"
#include "brisle/model/items.h"
#include "brisle/model/value.h"
#include "layout/frame_chain.h"
#include "layout/layout_caches.h"
#include "layout/story_flow.h"
#include "layout/story_inputs.h"

namespace brisle::typeset {

class TypesetEngine;

// What the layout of a version tells autoflow about the grown story.
struct ChainGrowthOutcome {
  bool overflow = false;      // the story still overflows
  bool receivedText = false;  // the new frame shows text (its start is not its end)
};

class ChainGrowth {
 public:
  ~ChainGrowth();
  ChainGrowth(const ChainGrowth&) = delete;
  ChainGrowth& operator=(const ChainGrowth&) = delete;

  // The story's chain in `doc` flowed to its end; none where the shortcut
  // does not hold. The engine must outlive the growth.
  static std::unique_ptr<ChainGrowth> start(TypesetEngine& engine, const model::Value& doc,
                                            std::string_view storyId);

  // `next` is the version after `step` was applied to the previous one.
  // None where the shortcut stops holding; the growth is then spent.
  std::optional<ChainGrowthOutcome> grow(const model::Value& next, const model::AutoflowStep& step);

 private:
  ChainGrowth(LayoutCaches& caches, const HbFontRegistry& registry, const model::Value& doc,
              const model::Value& story);
  void addFrame(const model::Value& doc, const model::Value& item,
                const model::ContainerRef& container, std::size_t pageIndex);

  LayoutCaches& caches_;
  const HbFontRegistry& registry_;
  StoryInputs inputs_;
  std::deque<ChainFrame> frames_;  // stays where it is: the columns point at its obstacles
  std::deque<std::size_t> pageOf_;
  PreparedChain chain_;
  std::unique_ptr<StoryFlow> flow_;
};

}  // namespace brisle::typeset
