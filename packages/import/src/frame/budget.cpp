/*
 * Meters what an import uses up, with a separate allowance for each counter. One table supplies
 * the names, default limits and user messages; ImportBudget starts from a set of limits and
 * subtracts from it as callers ask. A request that does not fit goes through reportLimit, which
 * adds one entry per counter to the report however often the limit is hit.
 */
#include "brisle/import/budget.h"

#include <algorithm>
#include <string>

namespace brisle::import {
namespace {

struct CounterInfo {
  std::string_view name;
  std::uint64_t limit;
  std::string_view message;
};

// Rows are picked by the numeric value of BudgetCounter, so they must stay in the order of that
// enum. A row left out at the end would compile as an empty name with a limit of 0.
constexpr CounterInfo COUNTERS[BUDGET_COUNTER_COUNT] = {
    {"textChars", 8000000,
     "The publication has more text than can be imported; the rest of the text was left out."},
    {"runs", 1000000,
     "The text has too many formatting changes; the rest of the text uses the last formatting "
     "read."},
    {"propertyBlocks", 2000000,
     "The text formatting is too large to read completely; some formatting was ignored."},
    {"shapes", 50000, "The publication has too many objects; the rest were not imported."},
    {"tableCells", 20000,
     "Some tables are too large to import and were imported as plain text boxes."},
    {"decodedBytes", 536870912,
     "The file is too large to import completely; some parts were skipped."},
};

const CounterInfo& info(BudgetCounter counter) {
  return COUNTERS[static_cast<std::size_t>(counter)];
}

}  // namespace

std::string_view budgetCounterName(BudgetCounter counter) {
  return info(counter).name;
}

std::uint64_t defaultBudgetLimit(BudgetCounter counter) {
  return info(counter).limit;
}

std::string_view budgetLimitMessage(BudgetCounter counter) {
  return info(counter).message;
}

ImportBudget::Limits ImportBudget::defaultLimits() {
  Limits limits{};
  for (std::size_t i = 0; i < BUDGET_COUNTER_COUNT; ++i)
    limits[i] = COUNTERS[i].limit;
  return limits;
}

// Keeps the address of the report, which must therefore outlive the budget.
ImportBudget::ImportBudget(ImportReportBuilder& report, const Limits& limits)
    : report_(&report), remaining_(limits) {}

std::uint64_t ImportBudget::remaining(BudgetCounter counter) const {
  return remaining_[static_cast<std::size_t>(counter)];
}

// Grants as much as is left: with 3 remaining, a request for 5 returns 3, leaves 0 and is
// reported. Asking for exactly the remainder is not reported.
std::uint64_t ImportBudget::take(BudgetCounter counter, std::uint64_t n) {
  std::uint64_t& left = remaining_[static_cast<std::size_t>(counter)];
  const std::uint64_t granted = std::min(n, left);
  left -= granted;
  if (granted < n) reportLimit(counter);
  return granted;
}

// Grants all or nothing: with 3 remaining, a request for 5 fails and the 3 stay available for a
// smaller one. Comparing before subtracting keeps the unsigned counter from wrapping.
bool ImportBudget::takeAll(BudgetCounter counter, std::uint64_t n) {
  std::uint64_t& left = remaining_[static_cast<std::size_t>(counter)];
  if (n > left) {
    reportLimit(counter);
    return false;
  }
  left -= n;
  return true;
}

void ImportBudget::reportLimit(BudgetCounter counter) {
  bool& reported = reported_[static_cast<std::size_t>(counter)];
  if (reported) return;
  reported = true;
  report_->add(ReportSeverity::Dropped, "limits." + std::string(info(counter).name),
               info(counter).message);
}

}  // namespace brisle::import
