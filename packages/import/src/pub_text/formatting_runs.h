#pragma once

// Formatting runs: the "FDPC" (character) and "FDPP" (paragraph) parts are
// 512-byte pages, each listing where its runs end in the stream and where on
// the page each run's property list lies. A file may point a million runs
// at one list, so lists are parsed once per page and offset and the runs
// share the parsed record.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "brisle/import/budget.h"
#include "brisle/import/pub/pub_blocks.h"
#include "pub_text/quill_stream.h"
#include "pub_text/text_properties.h"

namespace brisle::import::quill {

// The property lists of the text stream, read through one block reader so
// that their blocks count against the import budget together.
class PropertyLists {
 public:
  PropertyLists(std::span<const std::uint8_t> stream, ImportBudget& budget);
  PropertyLists(const PropertyLists&) = delete;
  PropertyLists& operator=(const PropertyLists&) = delete;

  // The list whose u32 length is at `offset`; empty once the budget ran out.
  PubBlockList read(std::size_t offset);
  bool malformed() const { return reader_.damaged(); }
  // Charges what was read to the budget, which reports a reached limit.
  void settle();

 private:
  PubBlockReader reader_;
  ImportBudget& budget_;
  bool settled_ = false;
};

// Runs sorted by their end (in characters of the whole text); the
// formatting at character i is that of the first run ending after i.
template <typename Formatting>
class FormattingRuns {
 public:
  using Pointer = std::shared_ptr<const Formatting>;

  void add(std::size_t end, Pointer formatting) { runs_.push_back({end, std::move(formatting)}); }
  void sort() {
    std::stable_sort(runs_.begin(), runs_.end(),
                     [](const Run& a, const Run& b) { return a.end < b.end; });
  }
  // Null when no run covers the character.
  const Pointer& at(std::size_t index) const {
    static const Pointer none;
    const auto found = std::upper_bound(runs_.begin(), runs_.end(), index,
                                        [](std::size_t i, const Run& run) { return i < run.end; });
    return found == runs_.end() ? none : found->formatting;
  }
  std::size_t size() const { return runs_.size(); }

 private:
  struct Run {
    std::size_t end;
    Pointer formatting;
  };
  std::vector<Run> runs_;
};

using CharRuns = FormattingRuns<CharFormatting>;
using ParaRuns = FormattingRuns<ParaFormatting>;

// Where the text starts in the stream: run ends are stream positions.
struct RunPageSource {
  const QuillBytes& bytes;
  std::size_t textOffset = 0;
  ImportBudget& budget;
  PropertyLists& lists;
  const PropertyDecoder& decoder;
};

CharRuns readCharRuns(const std::vector<const QuillPart*>& pages, const RunPageSource& source);
ParaRuns readParaRuns(const std::vector<const QuillPart*>& pages, const RunPageSource& source);

}  // namespace brisle::import::quill
