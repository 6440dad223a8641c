/*
 * Turns the run pages of the text stream into sorted runs that give the formatting at a text
 * position. readCharRuns and readParaRuns each hand a parse step to one page walker, which charges
 * the runs to the budget and passes their ends and records back to be added. Sorting comes last
 * because the lookup is a binary search. Lists are read through PropertyLists, whose settle()
 * belongs after the last read, since it charges the blocks counted by then and does so once.
 */
#include "pub_text/formatting_runs.h"

#include <algorithm>
#include <limits>

namespace brisle::import::quill {

namespace {

constexpr std::size_t RUN_PAGE_SIZE = 512;
constexpr std::size_t RUN_PAGE_HEADER = 8;

PubBlockLimits propertyListLimits(const ImportBudget& budget) {
  PubBlockLimits limits;
  limits.maxDepth = 8;
  // The limit is fixed when the reader is made, from what the budget has left at that moment.
  const std::uint64_t remaining = budget.remaining(BudgetCounter::PropertyBlocks);
  limits.maxBlocks = static_cast<std::size_t>(
      std::min<std::uint64_t>(remaining, std::numeric_limits<std::size_t>::max()));
  limits.unrecognisedTypeEndsList = true;
  return limits;
}

// Walks the pages of one kind, handing each granted run's end and the
// parsed formatting of its list to `addRun`.
template <typename Parse, typename AddRun>
void readRunPages(const std::vector<const QuillPart*>& pages, const RunPageSource& source,
                  Parse parse, AddRun addRun) {
  const QuillBytes& bytes = source.bytes;
  for (const QuillPart* page : pages) {
    const std::size_t pageSize = std::min(page->length, RUN_PAGE_SIZE);
    if (pageSize < RUN_PAGE_HEADER) continue;
    // A run takes 6 bytes, a u32 end and a u16 list offset, so a full page holds at most (512 - 8)
    // / 6 = 84.
    const std::size_t listed =
        std::min<std::size_t>(bytes.u16(page->offset), (pageSize - RUN_PAGE_HEADER) / 6);
    const auto granted = static_cast<std::size_t>(source.budget.take(BudgetCounter::Runs, listed));
    // Lists parsed on this page, by their offset on it.
    std::map<std::size_t, decltype(parse(std::size_t{0}))> parsed;
    for (std::size_t i = 0; i < granted; ++i) {
      const std::size_t position = bytes.u32(page->offset + RUN_PAGE_HEADER + 4 * i);
      // The offsets follow the whole array of ends, so their place depends on the listed count,
      // not the granted one: with 10 runs listed they begin at 8 + 40 = 48.
      const std::size_t listOffset = bytes.u16(page->offset + RUN_PAGE_HEADER + 4 * listed + 2 * i);
      // A run that ends before the text would wrap around in the subtraction below.
      if (position < source.textOffset) continue;
      decltype(parse(std::size_t{0})) formatting;
      // An offset outside the page body means no list; the run is still added, with null
      // formatting, so that its characters do not fall to the next run.
      if (listOffset >= RUN_PAGE_HEADER && listOffset < pageSize) {
        auto found = parsed.find(listOffset);
        if (found == parsed.end()) {
          found = parsed.emplace(listOffset, parse(page->offset + listOffset)).first;
        }
        formatting = found->second;
      }
      // From bytes to UTF-16 units: position 532 with the text at 512 gives 10.
      addRun((position - source.textOffset) / 2, std::move(formatting));
    }
    if (granted < listed) break;
  }
}

}  // namespace

PropertyLists::PropertyLists(std::span<const std::uint8_t> stream, ImportBudget& budget)
    : reader_(stream, propertyListLimits(budget)), budget_(budget) {}

PubBlockList PropertyLists::read(std::size_t offset) {
  if (reader_.tooMany()) return {};
  return reader_.readLengthPrefixedList(offset);
}

void PropertyLists::settle() {
  if (settled_) return;
  settled_ = true;
  budget_.take(BudgetCounter::PropertyBlocks, reader_.blocksRead());
  // The count stopped the reading: one more block than granted makes the
  // budget report its limit.
  if (reader_.tooMany()) budget_.take(BudgetCounter::PropertyBlocks, 1);
}

CharRuns readCharRuns(const std::vector<const QuillPart*>& pages, const RunPageSource& source) {
  CharRuns runs;
  const auto parse = [&](std::size_t at) -> CharRuns::Pointer {
    model::ObjectBuilder props;
    auto formatting = std::make_shared<CharFormatting>();
    source.decoder.addCharProperties(source.lists.read(at), props, formatting->specialKind);
    formatting->props = std::move(props).build();
    return formatting;
  };
  readRunPages(pages, source, parse, [&](std::size_t end, CharRuns::Pointer formatting) {
    runs.add(end, std::move(formatting));
  });
  runs.sort();
  return runs;
}

ParaRuns readParaRuns(const std::vector<const QuillPart*>& pages, const RunPageSource& source) {
  ParaRuns runs;
  const auto parse = [&](std::size_t at) -> ParaRuns::Pointer {
    ParaPropertySet set;
    source.decoder.addParaProperties(source.lists.read(at), set);
    return std::make_shared<ParaFormatting>(source.decoder.finishPara(std::move(set)));
  };
  readRunPages(pages, source, parse, [&](std::size_t end, ParaRuns::Pointer formatting) {
    runs.add(end, std::move(formatting));
  });
  runs.sort();
  return runs;
}

}  // namespace brisle::import::quill
