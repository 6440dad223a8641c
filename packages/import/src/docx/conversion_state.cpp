/*
 * Draws text and runs from the budget and records a warning whenever a request is not met in full;
 * repeated refusals still leave one entry, because warn searches the list first.
 */
#include "docx/conversion_state.h"

#include <algorithm>

namespace brisle::import::docx {

void ConversionState::warn(std::string_view warning) {
  if (std::find(warnings_.begin(), warnings_.end(), warning) == warnings_.end())
    warnings_.emplace_back(warning);
}

std::size_t ConversionState::grantText(std::size_t units) {
  // The grant can be partial, so the caller must cut its text to the returned count.
  const std::uint64_t granted = budget_.take(BudgetCounter::TextChars, units);
  if (granted < units) warn(budgetLimitMessage(BudgetCounter::TextChars));
  return static_cast<std::size_t>(granted);
}

bool ConversionState::grantRun() {
  if (budget_.takeAll(BudgetCounter::Runs, 1)) return true;
  warn(budgetLimitMessage(BudgetCounter::Runs));
  return false;
}

}  // namespace brisle::import::docx
