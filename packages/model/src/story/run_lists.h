#pragma once

// Working on paragraphs and stories as plain vectors while an operation
// edits them, and building the next versions from those vectors.

#include <cstddef>
#include <span>
#include <vector>

#include "brisle/model/value.h"

namespace brisle::model::story_detail {

std::vector<Value> runList(const Value& paragraph);
std::vector<Value> paragraphList(const Value& story);
Value withParagraphs(const Value& story, std::vector<Value> paragraphs);

std::size_t runsLength(std::span<const Value> runs);
// As `runAt`, over a run list.
Value runAtIn(std::span<const Value> runs, std::size_t offset);
// As `splitRunAt`, over a run list.
std::size_t splitRuns(std::vector<Value>& runs, std::size_t offset);

// The paragraph with the given runs, normalised. When no run is left the
// paragraph keeps an empty run formatted like `fallbackRun`.
Value finishParagraph(const Value& paragraph, std::vector<Value> runs, const Value& fallbackRun);

}  // namespace brisle::model::story_detail
