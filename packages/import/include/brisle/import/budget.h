#pragma once

// The import budget: hard ceilings on how much of a hostile or merely huge
// file one document import may turn into publication content. All stages of
// an import draw on the same budget. Running out never fails the import: the
// stage that asked gets what is left, truncates, and the budget reports the
// counter's limit entry once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "brisle/import/report.h"

namespace brisle::import {

enum class BudgetCounter : std::uint8_t {
  TextChars,
  Runs,
  PropertyBlocks,
  Shapes,
  TableCells,
  DecodedBytes,
};

inline constexpr std::size_t BUDGET_COUNTER_COUNT = 6;

// "textChars", "runs", ... as the report codes ("limits." + name) spell them.
std::string_view budgetCounterName(BudgetCounter counter);
// The default ceiling and the message of the limit entry.
std::uint64_t defaultBudgetLimit(BudgetCounter counter);
std::string_view budgetLimitMessage(BudgetCounter counter);

class ImportBudget {
 public:
  using Limits = std::array<std::uint64_t, BUDGET_COUNTER_COUNT>;
  static Limits defaultLimits();

  // Limit entries go into `report`, which must outlive the budget.
  explicit ImportBudget(ImportReportBuilder& report, const Limits& limits = defaultLimits());

  std::uint64_t remaining(BudgetCounter counter) const;
  // Grants min(n, remaining); reports the limit when less than n was granted.
  std::uint64_t take(BudgetCounter counter, std::uint64_t n);
  // Grants all of n or nothing (and then reports).
  bool takeAll(BudgetCounter counter, std::uint64_t n);
  bool exhausted(BudgetCounter counter) const { return remaining(counter) == 0; }

 private:
  void reportLimit(BudgetCounter counter);

  ImportReportBuilder* report_;
  Limits remaining_;
  std::array<bool, BUDGET_COUNTER_COUNT> reported_{};
};

}  // namespace brisle::import
