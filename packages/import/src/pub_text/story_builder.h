#pragma once

// Turning one story's characters into paragraphs of runs. A carriage return
// ends a paragraph; object anchors and field characters get runs of their
// own; control characters become the publication's special characters or
// are removed; symbol-font runs are converted to Unicode when every
// character has an equivalent.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "brisle/import/pub/pub_text.h"
#include "brisle/model/value.h"
#include "pub_text/formatting_runs.h"

namespace brisle::import::quill {

struct StoryText {
  std::u16string_view text;  // the story's characters
  std::size_t start = 0;     // index of its first character in the whole text
  // Story-relative character index → inline object id.
  std::map<std::uint32_t, std::uint32_t> objects;
  // Story-relative [begin, end) character ranges of fields.
  std::vector<std::pair<std::size_t, std::size_t>> fieldRanges;
};

// Stories without text all get the same empty paragraph for the same
// paragraph formatting; a stream may list a hundred thousand of them.
struct EmptyStoryCache {
  const ParaFormatting* formatting = nullptr;
  std::vector<model::Value> paragraphs;
};

struct StoryFormatting {
  const CharRuns& chars;
  const ParaRuns& paras;
  std::size_t styleCount = 0;
  const PubTextContext& context;
  EmptyStoryCache& emptyStories;
};

std::vector<model::Value> buildStoryParagraphs(const StoryText& story,
                                               const StoryFormatting& formatting);

}  // namespace brisle::import::quill
